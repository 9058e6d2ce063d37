/*
 * Implements InputValue's conversions and its random constructor. from_json goes through the
 * generic record content reader, and to_json goes through the record writer. to_document writes
 * the value through DocumentSink, which forwards each writer event to a record::ValueSink. The
 * only change it makes is to non-finite floats. random builds a tree recursively from the byte
 * source.
 */
#include "src/functions/expression/input_value.hpp"

#include <cmath>

#include "src/random_values.hpp"

namespace functions::expression::input_value {
namespace {

// A ValueSink that writes non-finite floats as null, the JMESPath document's
// form of them.
class DocumentSink final : public record::Sink {
 public:
  void null() override { inner_.null(); }
  void boolean(bool v) override { inner_.boolean(v); }
  void i64(int64_t v) override { inner_.i64(v); }
  void u64(uint64_t v) override { inner_.u64(v); }
  // NaN and the infinities become null. For example, a value holding infinity gives null in the
  // document, while 2.5 passes through unchanged.
  void f64(double v) override {
    if (std::isfinite(v)) {
      inner_.f64(v);
    } else {
      inner_.null();
    }
  }
  void string(std::string_view v) override { inner_.string(v); }
  void begin_seq(size_t size_hint) override { inner_.begin_seq(size_hint); }
  void end_seq() override { inner_.end_seq(); }
  void begin_map(size_t size_hint) override { inner_.begin_map(size_hint); }
  void key(std::string_view k) override { inner_.key(k); }
  void end_map() override { inner_.end_map(); }

  json::Value take() { return inner_.take(); }

 private:
  record::ValueSink inner_;
};

}  // namespace

record::Result<InputValue> InputValue::from_json(const json::Value& v) {
  return record::from_content<InputValue>(record::content_from_json(v));
}

std::string InputValue::to_json() const { return record::to_json(*this); }

json::Value InputValue::to_document() const {
  DocumentSink sink;
  // The ordinary record writer drives the sink, so object member order and nesting match the JSON
  // form.
  record::Traits<InputValue>::write(*this, sink);
  return sink.take();
}

rng::BuildResult<InputValue> InputValue::random(rng::Unstructured& u) {
  if (u.boolean()) {
    if (u.boolean()) {
      Object object;
      while (u.boolean()) {
        std::string key = u.string();
        auto item = random(u);
        // A failed nested draw returns its error at once, and the partial object is discarded.
        if (!item.ok()) return item;
        object.set(std::move(key), std::move(item).value());
      }
      return InputValue{std::move(object)};
    }
    Array array;
    while (u.boolean()) {
      auto item = random(u);
      if (!item.ok()) return item;
      array.push_back(std::move(item).value());
    }
    return InputValue{std::move(array)};
  }
  switch (u.choose(5)) {
    case 0: {
      auto part = record::draw<agent::completions::message::rich_content::RichContentPart>(u);
      // The part's error is rewrapped because the draw's result type differs from this function's.
      if (!part.ok()) return base::err(part.error());
      return InputValue{std::move(part).value()};
    }
    case 1:
      return InputValue{u.string()};
    case 2:
      // Widening the unsigned 32-bit draw keeps integers within 0..4294967295, so they are never
      // negative.
      return InputValue{static_cast<int64_t>(u.u32())};
    case 3:
      // Widening float to double is exact, so any drawn value, NaN included, carries over.
      return InputValue{static_cast<double>(u.f32())};
    default:
      return InputValue{u.boolean()};
  }
}

}  // namespace functions::expression::input_value
