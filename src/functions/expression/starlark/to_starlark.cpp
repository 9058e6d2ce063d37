#include "src/functions/expression/starlark/to_starlark.hpp"

#include <limits>

#include "lib/base/fault.hpp"
#include "lib/starlark/convert.hpp"

namespace functions::expression::starlark {

void StarlarkSink::put(::starlark::Value v) {
  if (stack_.empty()) {
    result_ = v;
    return;
  }
  Open& top = stack_.back();
  if (top.is_list) {
    top.items.push_back(v);
  } else {
    top.entries.emplace_back(top.pending_key, v);
  }
}

void StarlarkSink::null() { put(::starlark::Value::none()); }
void StarlarkSink::boolean(bool v) { put(::starlark::Value::boolean(v)); }
void StarlarkSink::i64(int64_t v) { put(ev_.integer(v)); }
void StarlarkSink::u64(uint64_t v) {
  if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    put(ev_.floating(static_cast<double>(v)));
  } else {
    put(ev_.integer(static_cast<int64_t>(v)));
  }
}
void StarlarkSink::f64(double v) { put(ev_.floating(v)); }
void StarlarkSink::string(std::string_view v) { put(ev_.string(v)); }

void StarlarkSink::begin_seq(size_t size_hint) {
  Open open{true, {}, {}, {}};
  open.items.reserve(size_hint);
  stack_.push_back(std::move(open));
}
void StarlarkSink::end_seq() {
  if (stack_.empty()) QUORUM_FAULT("StarlarkSink: end without begin");
  std::vector<::starlark::Value> items = std::move(stack_.back().items);
  stack_.pop_back();
  put(ev_.list(items));
}
void StarlarkSink::begin_map(size_t size_hint) {
  Open open{false, {}, {}, {}};
  open.entries.reserve(size_hint);
  stack_.push_back(std::move(open));
}
void StarlarkSink::key(std::string_view k) {
  if (stack_.empty()) QUORUM_FAULT("StarlarkSink: key outside a map");
  stack_.back().pending_key = ev_.string(k);
}
void StarlarkSink::end_map() {
  if (stack_.empty()) QUORUM_FAULT("StarlarkSink: end without begin");
  auto entries = std::move(stack_.back().entries);
  stack_.pop_back();
  put(ev_.dict(entries));
}

::starlark::Value StarlarkSink::take() {
  if (!stack_.empty()) QUORUM_FAULT("StarlarkSink: unclosed container");
  return result_;
}

::starlark::Value task_output_to_starlark(::starlark::Evaluation& ev,
                                          const params::TaskOutputOwned& out) {
  if (out.kind() == params::TaskOutputOwned::kErr) {
    return ::starlark::json_to_starlark(ev,
                                        std::get<params::TaskOutputOwned::kErr>(out.value).error);
  }
  return to_starlark(ev, out);
}

}  // namespace functions::expression::starlark
