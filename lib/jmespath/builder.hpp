// jmespath::Builder: one Value built from the events of a reader walking a
// document (a host's objects, say), with no tree in between.
//
// Events: null(), boolean(b), i64(i), u64(u), f64(d), string(s),
// begin_seq(size_hint), end_seq(), begin_map(size_hint, distinct), key(k),
// end_map(); take() hands over the value. Numbers are kept as given (the
// reader decides the number model). `distinct` says the reader knows the
// map's keys all differ; otherwise a repeated key keeps its last value.
//
// The items and members of every open container wait on two shared stacks,
// so a container costs one exactly sized vector, made when it closes; small
// objects are put in key order as they are moved there (an index sort), so
// their members move once.
//
// Invariants:
//  1. Containers close in the order they opened; inside a map every value
//     follows its key (a broken order is a program fault).
//  2. open_[i].start is where container i's pending items (arrays) or
//     members (objects) begin on their stack.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "lib/jmespath/value.hpp"

namespace jmespath {

class Builder {
 public:
  // The stacks are the thread's spare ones when those are free (a build
  // nested in another, through a host's callback, makes its own), so that
  // a document costs no allocations for them; they go back emptied.
  Builder();
  ~Builder();
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  void null() { add(Value()); }
  void boolean(bool b) { add(Value::boolean(b)); }
  void i64(int64_t v) { add(Value::i64(v)); }
  void u64(uint64_t v) { add(Value::u64(v)); }
  void f64(double v) { add(Value::f64(v)); }
  void string(std::string_view s) { add(Value::string(std::string(s))); }
  void begin_seq(size_t size_hint);
  void end_seq();
  void begin_map(size_t size_hint, bool distinct);
  void key(std::string_view k) {
    if (open_.empty() || !open_.back().is_map || open_.back().keyed) fault("key outside a map");
    open_.back().keyed = true;
    members_.push_back(Member{std::string(k), Value()});
  }
  void end_map();

  // Requires: exactly one complete value was built.
  Value take();

 private:
  struct Open {
    size_t start = 0;
    bool is_map = false;
    bool distinct = false;
    // A key has come and its value not yet.
    bool keyed = false;
  };
  struct Stacks;
  static Stacks& spare();
  [[noreturn]] static void fault(const char* what);
  // Every value, scalars most of all: kept inline.
  void add(Value v) {
    if (open_.empty()) {
      result_ = std::move(v);
      return;
    }
    Open& top = open_.back();
    if (!top.is_map) {
      items_.push_back(std::move(v));
      return;
    }
    if (!top.keyed) fault("value without a key");
    top.keyed = false;
    members_.back().value = std::move(v);
  }

  bool borrowed_ = false;

  std::vector<Open> open_;
  std::vector<Value> items_;
  std::vector<Member> members_;
  Value result_;
};

}  // namespace jmespath
