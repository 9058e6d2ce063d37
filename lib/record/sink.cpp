#include "lib/record/sink.hpp"

#include "lib/base/fault.hpp"
#include "lib/json/write.hpp"

namespace record {

void JsonSink::separate() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!has_item_.empty()) {
    if (has_item_.back()) out_.push_back(',');
    has_item_.back() = true;
  }
}

void JsonSink::null() {
  separate();
  json::write_null(out_);
}
void JsonSink::boolean(bool v) {
  separate();
  json::write_bool(v, out_);
}
void JsonSink::i64(int64_t v) {
  separate();
  json::write_i64(v, out_);
}
void JsonSink::u64(uint64_t v) {
  separate();
  json::write_u64(v, out_);
}
void JsonSink::f64(double v) {
  separate();
  json::write_f64(v, out_);
}
void JsonSink::string(std::string_view v) {
  separate();
  json::write_string(v, out_);
}
void JsonSink::begin_seq(size_t) {
  separate();
  out_.push_back('[');
  has_item_.push_back(false);
}
void JsonSink::end_seq() {
  has_item_.pop_back();
  out_.push_back(']');
}
void JsonSink::begin_map(size_t) {
  separate();
  out_.push_back('{');
  has_item_.push_back(false);
}
void JsonSink::key(std::string_view k) {
  separate();
  json::write_string(k, out_);
  out_.push_back(':');
  after_key_ = true;
}
void JsonSink::end_map() {
  has_item_.pop_back();
  out_.push_back('}');
}

void ValueSink::put(json::Value v) {
  if (stack_.empty()) {
    result_ = std::move(v);
    return;
  }
  Open& top = stack_.back();
  if (top.container.is_array()) {
    top.container.as_array().push_back(std::move(v));
  } else {
    top.container.as_object().set(std::move(top.pending_key), std::move(v));
  }
}

void ValueSink::null() { put(json::Value()); }
void ValueSink::boolean(bool v) { put(json::Value(v)); }
void ValueSink::i64(int64_t v) { put(json::Value(v)); }
void ValueSink::u64(uint64_t v) { put(json::Value(v)); }
void ValueSink::f64(double v) { put(json::Value(v)); }
void ValueSink::string(std::string_view v) { put(json::Value(v)); }
void ValueSink::begin_seq(size_t size_hint) {
  json::Array a;
  a.reserve(size_hint);
  stack_.push_back(Open{json::Value(std::move(a)), {}});
}
void ValueSink::end_seq() {
  json::Value v = std::move(stack_.back().container);
  stack_.pop_back();
  put(std::move(v));
}
void ValueSink::begin_map(size_t size_hint) {
  json::Object o;
  o.reserve(size_hint);
  stack_.push_back(Open{json::Value(std::move(o)), {}});
}
void ValueSink::key(std::string_view k) { stack_.back().pending_key = std::string(k); }
void ValueSink::end_map() { end_seq(); }

json::Value ValueSink::take() {
  if (!stack_.empty()) QUORUM_FAULT("ValueSink: unclosed container");
  return std::move(result_);
}

}  // namespace record
