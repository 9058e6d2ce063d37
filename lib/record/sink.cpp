/*
 * Writes compact JSON text event by event, calling separate() before each value, key or opening
 * bracket. Openers and key() clear need_comma_ so the next event starts fresh; end_seq and end_map
 * skip separate() and set need_comma_, marking a finished value.
 */
#include "lib/record/sink.hpp"

namespace record {

void JsonSink::null() {
  separate();
  out_.put("null");
}
void JsonSink::boolean(bool v) {
  separate();
  out_.put(v ? std::string_view("true") : std::string_view("false"));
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
  out_.put('[');
  need_comma_ = false;
}
void JsonSink::end_seq() {
  out_.put(']');
  need_comma_ = true;
}
void JsonSink::begin_map(size_t) {
  separate();
  out_.put('{');
  need_comma_ = false;
}
void JsonSink::key(std::string_view k) {
  separate();
  json::write_string(k, out_);
  out_.put(':');
  need_comma_ = false;
}
void JsonSink::end_map() {
  out_.put('}');
  need_comma_ = true;
}

}  // namespace record
