// The JMESPath side of the expression context: a record::Sink that builds
// engine values (objects sorted by key, non-finite floats as null), and the
// context's document (rebuilt for every evaluation unless a ContextCache
// keeps it, over the input hosted rather than converted).
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "lib/jmespath/value.hpp"
#include "lib/record/sink.hpp"
#include "lib/record/tree_builder.hpp"
#include "src/functions/expression/params.hpp"

namespace functions::expression::jmespath_document {

// Builds engine values: non-negative integers as u64, non-finite floats as
// null, objects sorted by key (of repeated keys the last one stays).
struct JmespathTree {
  using Value = jmespath::Value;
  using Seq = jmespath::Array;
  using Map = jmespath::Members;
  using Key = std::string;
  static constexpr bool kWritesAbsentOptionals = false;

  Value null() { return Value::null(); }
  Value boolean(bool v) { return Value::boolean(v); }
  Value i64(int64_t v) { return v >= 0 ? Value::u64(static_cast<uint64_t>(v)) : Value::i64(v); }
  Value u64(uint64_t v) { return Value::u64(v); }
  Value f64(double v) { return std::isfinite(v) ? Value::f64(v) : Value::null(); }
  Value string(std::string_view v) { return Value::string(std::string(v)); }
  Seq new_seq(size_t size_hint) {
    Seq s;
    s.reserve(size_hint);
    return s;
  }
  void push(Seq& s, Value&& v) { s.push_back(std::move(v)); }
  Value end_seq(Seq&& s) { return Value::array(std::move(s)); }
  Map new_map(size_t size_hint) {
    Map m;
    m.reserve(size_hint);
    return m;
  }
  Key key(std::string_view k) { return Key(k); }
  void insert(Map& m, Key&& k, Value&& v, bool) { m.emplace_back(std::move(k), std::move(v)); }
  Value end_map(Map&& m, bool) { return Value::object(std::move(m)); }
};

class JmespathSink final : public record::TreeSink<JmespathTree> {};

// The document searched by a "$jmespath" expression: the eight context names
// as keys, absent values as null.
jmespath::Value document(const params::Params& params);
// The same with the input's engine value already built (input_document).
jmespath::Value document(const params::Params& params, const jmespath::Value& input);
jmespath::Value input_document(const input_value::InputValue& input);
// The input as input_document gives it, its arrays and objects hosted
// (jmespath::Value::hosted): each converted when a search first reads it,
// and measured when first needed. Trees of kKeptFrom values or more keep
// their metrics once measured, so that measuring many nested parts of one
// large input (a search that copies each of a chain of its objects) walks
// each of its values about once.
// Requires: the input outlives the host, and the host every value it makes.
class InputHost final : public jmespath::Host {
 public:
  static constexpr uint64_t kKeptFrom = 1024;

  explicit InputHost(const input_value::InputValue& input) : input_(input) {}
  InputHost(const InputHost&) = delete;
  InputHost& operator=(const InputHost&) = delete;

  // The input's value; `known` gives its metrics when its reader counted
  // them.
  jmespath::Value value(const jmespath::Metrics* known = nullptr) const;

  void fill_array(const void* node, jmespath::Array& items) const override;
  void fill_object(const void* node, jmespath::Members& members) const override;
  jmespath::Metrics measure(const void* node) const override;

 private:
  jmespath::Value value_of(const input_value::InputValue& v, const jmespath::Metrics* known) const;
  jmespath::Metrics measure_tree(const input_value::InputValue& v) const;

  const input_value::InputValue& input_;
  mutable std::unordered_map<const input_value::InputValue*, jmespath::Metrics> kept_;
};

}  // namespace functions::expression::jmespath_document
