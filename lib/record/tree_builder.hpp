// Building a tree of values from a stream of events: one container stack
// shared by every tree-building sink (Python objects, JSON values, JMESPath
// and Starlark values) and by the direct readers of generic values.
//
// A Tree policy says how one kind of tree is made:
//
//   struct SomeTree {
//     using Value = ...; using Seq = ...; using Map = ...; using Key = ...;
//     Value null(); Value boolean(bool); Value i64(int64_t); Value u64(uint64_t);
//     Value f64(double); Value string(std::string_view);
//     Seq new_seq(size_t size_hint);   void push(Seq&, Value&&);
//     Value end_seq(Seq&&);
//     Map new_map(size_t size_hint);   Key key(std::string_view);
//     // `distinct`: the source guarantees the map's keys are all different,
//     // so no search for a repeated key is needed.
//     void insert(Map&, Key&&, Value&&, bool distinct);
//     Value end_map(Map&&, bool distinct);
//     static constexpr bool kWritesAbsentOptionals = ...;  // TreeSink only
//   };
//
// The policy is an object so that it may hold state (an evaluation heap, a
// first failure); the stack calls it without any virtual dispatch.
//
// Invariant: containers are closed in the order they were opened; a key
// event precedes every value inside a map.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/base/fault.hpp"
#include "lib/record/sink.hpp"

namespace record {

template <class Tree>
class ContainerStack {
 public:
  using Value = typename Tree::Value;

  template <class... A>
  explicit ContainerStack(A&&... args) : tree_(std::forward<A>(args)...) {}

  Tree& tree() { return tree_; }

  // Scalar events, made by the policy.
  void null() { value(tree_.null()); }
  void boolean(bool v) { value(tree_.boolean(v)); }
  void i64(int64_t v) { value(tree_.i64(v)); }
  void u64(uint64_t v) { value(tree_.u64(v)); }
  void f64(double v) { value(tree_.f64(v)); }
  void string(std::string_view v) { value(tree_.string(v)); }

  void value(Value v) {
    if (stack_.empty()) {
      result_ = std::move(v);
      return;
    }
    Open& top = stack_.back();
    if (top.is_seq) {
      tree_.push(top.seq, std::move(v));
    } else {
      tree_.insert(top.map, std::move(top.key), std::move(v), top.distinct);
    }
  }
  void begin_seq(size_t size_hint) {
    Open& open = stack_.emplace_back();
    open.is_seq = true;
    open.seq = tree_.new_seq(size_hint);
  }
  void end_seq() {
    if (stack_.empty() || !stack_.back().is_seq) QUORUM_FAULT("tree: unmatched end of sequence");
    Value v = tree_.end_seq(std::move(stack_.back().seq));
    stack_.pop_back();
    value(std::move(v));
  }
  void begin_map(size_t size_hint, bool distinct) {
    Open& open = stack_.emplace_back();
    open.is_seq = false;
    open.distinct = distinct;
    open.map = tree_.new_map(size_hint);
  }
  void key(std::string_view k) {
    if (stack_.empty() || stack_.back().is_seq) QUORUM_FAULT("tree: key outside a map");
    stack_.back().key = tree_.key(k);
  }
  // Static texts (Sink::static_key): made by the policy's own static_key()
  // and static_string() where it has them.
  void static_key(std::string_view k) {
    if constexpr (requires(Tree & t) { t.static_key(k); }) {
      if (stack_.empty() || stack_.back().is_seq) QUORUM_FAULT("tree: key outside a map");
      stack_.back().key = tree_.static_key(k);
    } else {
      key(k);
    }
  }
  void static_string(std::string_view v) {
    if constexpr (requires(Tree & t) { t.static_string(v); }) {
      value(tree_.static_string(v));
    } else {
      string(v);
    }
  }
  void end_map() {
    if (stack_.empty() || stack_.back().is_seq) QUORUM_FAULT("tree: unmatched end of map");
    Open& top = stack_.back();
    Value v = tree_.end_map(std::move(top.map), top.distinct);
    stack_.pop_back();
    value(std::move(v));
  }

  // Requires: exactly one complete value was built.
  Value take() {
    if (!stack_.empty()) QUORUM_FAULT("tree: unclosed container");
    return std::move(result_);
  }

 private:
  struct Open {
    bool is_seq = true;
    bool distinct = false;
    typename Tree::Seq seq{};
    typename Tree::Map map{};
    typename Tree::Key key{};
  };
  Tree tree_;
  std::vector<Open> stack_;
  Value result_{};
};

// A record::Sink over a container stack: the writer's events, scalars made
// by the tree policy. Keys written by records are not known to be distinct
// (a free JSON value may repeat one), so maps keep the repeated-key rule.
template <class Tree>
class TreeSink : public Sink {
 public:
  template <class... A>
  explicit TreeSink(A&&... args) : stack_(std::forward<A>(args)...) {}

  void null() final { stack_.null(); }
  void boolean(bool v) final { stack_.boolean(v); }
  void i64(int64_t v) final { stack_.i64(v); }
  void u64(uint64_t v) final { stack_.u64(v); }
  void f64(double v) final { stack_.f64(v); }
  void string(std::string_view v) final { stack_.string(v); }
  void begin_seq(size_t size_hint) final { stack_.begin_seq(size_hint); }
  void end_seq() final { stack_.end_seq(); }
  void begin_map(size_t size_hint) final { stack_.begin_map(size_hint, false); }
  void key(std::string_view k) final { stack_.key(k); }
  void static_key(std::string_view k) final { stack_.static_key(k); }
  void static_string(std::string_view v) final { stack_.static_string(v); }
  void end_map() final { stack_.end_map(); }
  bool writes_absent_optionals() const final { return Tree::kWritesAbsentOptionals; }

  // Requires: exactly one complete value was written.
  typename Tree::Value take() { return stack_.take(); }

 protected:
  ~TreeSink() = default;
  Tree& tree() { return stack_.tree(); }

 private:
  ContainerStack<Tree> stack_;
};

}  // namespace record
