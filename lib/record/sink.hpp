// Sink: receives a value as a stream of events, in the writer's order.
//
// Implementations build Python objects (python_module), compact JSON text
// (JsonSink) or a json::Value (ValueSink). Events are never rejected: a sink
// that can fail (running out of memory while building Python objects) keeps
// its first failure and ignores later events; its owner checks at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/json/value.hpp"
#include "lib/json/write.hpp"

namespace record {

class Sink {
 public:
  virtual void null() = 0;
  virtual void boolean(bool v) = 0;
  virtual void i64(int64_t v) = 0;
  virtual void u64(uint64_t v) = 0;
  virtual void f64(double v) = 0;
  virtual void string(std::string_view v) = 0;
  // `size_hint` is the number of items or entries when known, else 0.
  virtual void begin_seq(size_t size_hint) = 0;
  virtual void end_seq() = 0;
  virtual void begin_map(size_t size_hint) = 0;
  // Within a map, every value is preceded by its key.
  virtual void key(std::string_view k) = 0;
  // As key() and string(), for a text from a static table (a field name, a
  // union tag, a variant or enumeration name) that outlives every sink: a
  // sink may make its form once and reuse it. A static key needs no escape
  // in JSON (record::plain_key).
  virtual void static_key(std::string_view k) { key(k); }
  virtual void static_string(std::string_view v) { string(v); }
  virtual void end_map() = 0;
  // Whether absent optional fields are written as null instead of left out
  // (the Starlark form of records shows them as None).
  virtual bool writes_absent_optionals() const { return false; }

 protected:
  ~Sink() = default;
};

// Appends compact JSON to a caller's buffer (see lib/json/write.hpp for the
// bytes). Requires: the buffer is used only through the sink while it lives;
// it holds exactly the text written once the sink is destroyed.
class JsonSink final : public Sink {
 public:
  explicit JsonSink(std::string& out) : out_(out) {}
  void null() override { out_.null(); }
  void boolean(bool v) override { out_.boolean(v); }
  void i64(int64_t v) override { out_.i64(v); }
  void u64(uint64_t v) override { out_.u64(v); }
  void f64(double v) override { out_.f64(v); }
  void string(std::string_view v) override { out_.string(v); }
  void begin_seq(size_t) override { out_.begin_seq(); }
  void end_seq() override { out_.end_seq(); }
  void begin_map(size_t) override { out_.begin_map(); }
  void key(std::string_view k) override { out_.key(k); }
  // Static texts are written as any other: no detour through key(). Key
  // names from the tables need no escape (record::plain_key checks them).
  void static_key(std::string_view k) override { out_.plain_key(k); }
  void static_string(std::string_view v) override { out_.string(v); }
  void end_map() override { out_.end_map(); }

 private:
  json::EventWriter out_;
};

}  // namespace record

#include "lib/record/tree_builder.hpp"

namespace record {

// Builds json::Value trees. Scalars are kept as written; a map's repeated
// keys keep the first position and the last value.
struct JsonTree {
  using Value = json::Value;
  using Seq = json::Array;
  using Map = json::Object;
  using Key = std::string;
  static constexpr bool kWritesAbsentOptionals = false;

  Value null() { return Value(); }
  Value boolean(bool v) { return Value(v); }
  Value i64(int64_t v) { return Value(v); }
  Value u64(uint64_t v) { return Value(v); }
  Value f64(double v) { return Value(v); }
  Value string(std::string_view v) { return Value(v); }
  Seq new_seq(size_t size_hint) {
    Seq s;
    s.reserve(size_hint);
    return s;
  }
  void push(Seq& s, Value&& v) { s.push_back(std::move(v)); }
  Value end_seq(Seq&& s) { return Value(std::move(s)); }
  Map new_map(size_t size_hint) {
    Map m;
    m.reserve(size_hint);
    return m;
  }
  Key key(std::string_view k) { return Key(k); }
  void insert(Map& m, Key&& k, Value&& v, bool) { m.push_back(std::move(k), std::move(v)); }
  Value end_map(Map&& m, bool distinct) {
    if (!distinct) m.collapse_repeated_keys();
    return Value(std::move(m));
  }
};

// Builds a json::Value.
class ValueSink final : public TreeSink<JsonTree> {};

}  // namespace record
