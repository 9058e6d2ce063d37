#include "src/functions/expression/jmespath_document.hpp"

#include <cmath>

#include "lib/base/fault.hpp"
#include "src/functions/expression/input_value.hpp"

namespace functions::expression::jmespath_document {

void JmespathSink::put(jmespath::Value v) {
  if (stack_.empty()) {
    result_ = std::move(v);
    return;
  }
  Open& top = stack_.back();
  if (top.is_array) {
    top.items.push_back(std::move(v));
  } else {
    top.members.push_back(jmespath::Member{std::move(top.pending_key), std::move(v)});
  }
}

void JmespathSink::null() { put(jmespath::Value::null()); }
void JmespathSink::boolean(bool v) { put(jmespath::Value::boolean(v)); }
void JmespathSink::i64(int64_t v) {
  put(v >= 0 ? jmespath::Value::u64(static_cast<uint64_t>(v)) : jmespath::Value::i64(v));
}
void JmespathSink::u64(uint64_t v) { put(jmespath::Value::u64(v)); }
void JmespathSink::f64(double v) {
  put(std::isfinite(v) ? jmespath::Value::f64(v) : jmespath::Value::null());
}
void JmespathSink::string(std::string_view v) { put(jmespath::Value::string(std::string(v))); }

void JmespathSink::begin_seq(size_t size_hint) {
  Open open{true, {}, {}, {}};
  open.items.reserve(size_hint);
  stack_.push_back(std::move(open));
}
void JmespathSink::end_seq() {
  if (stack_.empty()) QUORUM_FAULT("JmespathSink: end without begin");
  jmespath::Array items = std::move(stack_.back().items);
  stack_.pop_back();
  put(jmespath::Value::array(std::move(items)));
}
void JmespathSink::begin_map(size_t size_hint) {
  Open open{false, {}, {}, {}};
  open.members.reserve(size_hint);
  stack_.push_back(std::move(open));
}
void JmespathSink::key(std::string_view k) {
  if (stack_.empty()) QUORUM_FAULT("JmespathSink: key outside a map");
  stack_.back().pending_key = std::string(k);
}
void JmespathSink::end_map() {
  if (stack_.empty()) QUORUM_FAULT("JmespathSink: end without begin");
  jmespath::Members members = std::move(stack_.back().members);
  stack_.pop_back();
  // Sorts by key; of repeated keys the last one stays.
  put(jmespath::Value::object(std::move(members)));
}

jmespath::Value JmespathSink::take() {
  if (!stack_.empty()) QUORUM_FAULT("JmespathSink: unclosed container");
  return std::move(result_);
}

namespace {

template <class T>
jmespath::Value engine_value(const T& v) {
  JmespathSink sink;
  record::Traits<T>::write(v, sink);
  return sink.take();
}

jmespath::Value optional_count(const std::optional<uint64_t>& v) {
  return v ? jmespath::Value::u64(*v) : jmespath::Value::null();
}

jmespath::Value optional_text(const std::optional<std::string>& v) {
  return v ? jmespath::Value::string(*v) : jmespath::Value::null();
}

}  // namespace

jmespath::Value input_document(const input_value::InputValue& input) { return engine_value(input); }

jmespath::Value document(const params::Params& params) {
  return document(params, input_document(*params.input));
}

jmespath::Value document(const params::Params& params, const jmespath::Value& input) {
  jmespath::Members members;
  members.reserve(8);
  // Already in ascending byte order of the keys.
  members.push_back({"depth", optional_count(params.depth)});
  members.push_back({"input", input});
  members.push_back({"map", optional_count(params.map)});
  members.push_back({"name", optional_text(params.name)});
  members.push_back(
      {"output", params.output ? engine_value(params.output->get()) : jmespath::Value::null()});
  members.push_back({"spec", optional_text(params.spec)});
  members.push_back({"tasks_max", optional_count(params.tasks_max)});
  members.push_back({"tasks_min", optional_count(params.tasks_min)});
  return jmespath::Value::object_sorted(std::move(members));
}

}  // namespace functions::expression::jmespath_document
