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
  virtual void end_map() = 0;
  // Whether absent optional fields are written as null instead of left out
  // (the Starlark form of records shows them as None).
  virtual bool writes_absent_optionals() const { return false; }

 protected:
  ~Sink() = default;
};

// Appends compact JSON to a caller's buffer (see lib/json/write.hpp for the bytes).
class JsonSink final : public Sink {
 public:
  explicit JsonSink(std::string& out) : out_(out) {}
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

 private:
  void separate();
  std::string& out_;
  // One flag per open container: whether an item has been written in it.
  std::vector<bool> has_item_;
  bool after_key_ = false;
};

// Builds a json::Value.
class ValueSink final : public Sink {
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
  json::Value take();

 private:
  void put(json::Value v);
  struct Open {
    json::Value container;
    std::string pending_key;
  };
  std::vector<Open> stack_;
  json::Value result_;
};

}  // namespace record
