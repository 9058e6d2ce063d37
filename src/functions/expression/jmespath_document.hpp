// The JMESPath side of the expression context: a record::Sink that builds
// engine values (objects sorted by key, non-finite floats as null), and the
// context's document (rebuilt for every evaluation unless a ContextCache
// keeps it).
#pragma once

#include <string>
#include <vector>

#include "lib/jmespath/value.hpp"
#include "lib/record/sink.hpp"
#include "src/functions/expression/params.hpp"

namespace functions::expression::jmespath_document {

class JmespathSink final : public record::Sink {
 public:
  void null() override;
  void boolean(bool v) override;
  void i64(int64_t v) override;
  void u64(uint64_t v) override;
  void f64(double v) override;
  void string(std::string_view v) override;
  void begin_seq(size_t size_hint) override;
  void end_seq() override;
  void begin_map(size_t size_hint) override;
  void key(std::string_view k) override;
  void end_map() override;

  // Requires: exactly one complete value was written.
  jmespath::Value take();

 private:
  void put(jmespath::Value v);
  struct Open {
    bool is_array;
    jmespath::Array items;
    jmespath::Members members;
    std::string pending_key;
  };
  std::vector<Open> stack_;
  jmespath::Value result_;
};

// The document searched by a "$jmespath" expression: the eight context names
// as keys, absent values as null.
jmespath::Value document(const params::Params& params);
// The same with the input's engine value already built (input_document).
jmespath::Value document(const params::Params& params, const jmespath::Value& input);
jmespath::Value input_document(const input_value::InputValue& input);

}  // namespace functions::expression::jmespath_document
