// Values handed to a Starlark program, built on the evaluation's heap.
//
// StarlarkSink turns any record writer's output into Starlark values: maps
// become dicts (in written order), sequences lists, integers ints (an
// unsigned one beyond the signed 64-bit range the nearest float), floats
// floats. Absent optional fields are written as None, so a content part is
// seen as {"type": tag, tag: {..., "detail": None}}.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "lib/record/sink.hpp"
#include "lib/starlark/eval.hpp"
#include "src/functions/expression/params.hpp"

namespace functions::expression::starlark {

class StarlarkSink final : public record::Sink {
 public:
  // Requires: `ev` outlives the sink and the values it builds.
  explicit StarlarkSink(::starlark::Evaluation& ev) : ev_(ev) {}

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
  bool writes_absent_optionals() const override { return true; }

  // Requires: exactly one complete value was written.
  ::starlark::Value take();

 private:
  void put(::starlark::Value v);
  struct Open {
    bool is_list;
    std::vector<::starlark::Value> items;
    std::vector<std::pair<::starlark::Value, ::starlark::Value>> entries;
    ::starlark::Value pending_key;
  };
  ::starlark::Evaluation& ev_;
  std::vector<Open> stack_;
  ::starlark::Value result_;
};

// A record as a Starlark value.
template <class T>
::starlark::Value to_starlark(::starlark::Evaluation& ev, const T& v) {
  StarlarkSink sink(ev);
  record::Traits<T>::write(v, sink);
  return sink.take();
}

// The `output` global: a scalar as a float, lists of floats, and an error
// output as its error value alone (no {"error": ...} around it).
::starlark::Value task_output_to_starlark(::starlark::Evaluation& ev,
                                          const params::TaskOutputOwned& out);

}  // namespace functions::expression::starlark
