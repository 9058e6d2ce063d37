// Reading records straight from a JMESPath search result.
//
// JmespathSource shows an engine value to the record readers with buffered
// content's strict rules, as the value's JSON form would read: null, an
// expression reference and a non-finite float are none; a non-negative
// integer is unsigned, a negative one signed; objects are maps with text
// keys in the engine's key order. So a result is read into its record in
// place, without building a JSON tree or buffered content first.
//
// A read stops where the thread's stack runs short (base::NativeStack): it
// fails there as too deep, and notes so in the flag its reads share, so that
// the caller can tell that failure from a value of the wrong shape.
//
// Lifetimes: the source is a view; the value and the flag outlive it.
#pragma once

#include "lib/jmespath/value.hpp"
#include "lib/record/source.hpp"

namespace functions::expression::jmespath_source {

class JmespathSource final : public record::StrictSource {
 public:
  // Requires: `v` and `too_deep` outlive this source.
  JmespathSource(const jmespath::Value& v, bool& too_deep) : v_(v), too_deep_(too_deep) {}

  record::Status read_any(record::Visitor& v) override;
  bool is_none() override;
  record::Result<bool> read_bool() override;
  record::Result<__int128> read_integer(std::string_view expected) override;
  record::Result<double> read_f64() override;
  record::Result<std::string> read_string() override;
  record::Status read_enum(
      record::Expected expected,
      base::FunctionRef<record::Status(const record::Key&, record::Source* payload)> variant)
      override;
  record::Result<record::Content> buffer() override;
  record::Probe probe(std::string_view name,
                      base::FunctionRef<bool(record::Source&)> accept) override;
  record::Kinds kinds() override;

 private:
  const jmespath::Value& v_;
  bool& too_deep_;
};

// The text of a read that stopped for the depth of its value.
inline constexpr std::string_view kTooDeep = "value nested too deeply";

// Whether the value reads as none (null, an expression reference or a
// non-finite float).
bool reads_as_none(const jmespath::Value& v);

}  // namespace functions::expression::jmespath_source
