// Values handed to a Starlark program, built on the evaluation's heap.
//
// StarlarkSink turns any record writer's output into Starlark values: maps
// become dicts (in written order), sequences lists, integers ints (an
// unsigned one beyond the signed 64-bit range the nearest float), floats
// floats. Absent optional fields are written as None, so a content part is
// seen as {"type": tag, tag: {..., "detail": None}}.
#pragma once

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "lib/record/sink.hpp"
#include "lib/record/tree_builder.hpp"
#include "lib/starlark/eval.hpp"
#include "src/functions/expression/params.hpp"

namespace functions::expression::input_value {
struct InputValue;
}

namespace functions::expression::starlark {

// Builds values on the evaluation's heap.
class StarlarkTree {
 public:
  using Value = ::starlark::Value;
  using Seq = std::vector<Value>;
  using Map = std::vector<std::pair<Value, Value>>;
  using Key = Value;
  static constexpr bool kWritesAbsentOptionals = true;

  // Requires: `ev` outlives the tree and the values it builds.
  explicit StarlarkTree(::starlark::Evaluation& ev) : ev_(&ev) {}

  Value null() { return Value::none(); }
  Value boolean(bool v) { return Value::boolean(v); }
  Value i64(int64_t v) { return ev_->integer(v); }
  Value u64(uint64_t v) {
    if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return ev_->floating(static_cast<double>(v));
    }
    return ev_->integer(static_cast<int64_t>(v));
  }
  Value f64(double v) { return ev_->floating(v); }
  Value string(std::string_view v) { return ev_->string(v); }
  Seq new_seq(size_t size_hint) {
    Seq s;
    s.reserve(size_hint);
    return s;
  }
  void push(Seq& s, Value&& v) { s.push_back(v); }
  Value end_seq(Seq&& s) { return ev_->list(s); }
  Map new_map(size_t size_hint) {
    Map m;
    m.reserve(size_hint);
    return m;
  }
  Key key(std::string_view k) { return ev_->string(k); }
  void insert(Map& m, Key&& k, Value&& v, bool) { m.emplace_back(k, v); }
  Value end_map(Map&& m, bool) { return ev_->dict(m); }

 private:
  ::starlark::Evaluation* ev_;
};

class StarlarkSink final : public record::TreeSink<StarlarkTree> {
 public:
  // Requires: `ev` outlives the sink and the values it builds.
  explicit StarlarkSink(::starlark::Evaluation& ev) : TreeSink(ev) {}
};

// A record as a Starlark value.
template <class T>
::starlark::Value to_starlark(::starlark::Evaluation& ev, const T& v) {
  StarlarkSink sink(ev);
  record::Traits<T>::write(v, sink);
  return sink.take();
}

// The `input` global: as to_starlark gives it, with the same values built on
// the heap in the same order.
::starlark::Value input_to_starlark(::starlark::Evaluation& ev,
                                    const input_value::InputValue& input);

// The `output` global: a scalar as a float, lists of floats, and an error
// output as its error value alone (no {"error": ...} around it).
::starlark::Value task_output_to_starlark(::starlark::Evaluation& ev,
                                          const params::TaskOutputOwned& out);

}  // namespace functions::expression::starlark
