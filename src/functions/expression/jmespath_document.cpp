/*
 * Turns an input value into JMESPath engine values in one of two ways. input_document converts the
 * whole tree at once. InputHost hands out hosted arrays and objects, which the engine fills
 * through fill_array and fill_object only when a search reads them. measure_tree works out the
 * depth, node and byte counts that the full conversion would have, without building it, and keeps
 * the counts of large subtrees in kept_, keyed by node address. document wraps the converted or
 * hosted input in the eight-key context object.
 */
#include "src/functions/expression/jmespath_document.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "lib/base/fault.hpp"
#include "src/functions/expression/input_value.hpp"

namespace functions::expression::jmespath_document {

namespace {

// Writes any record type through JmespathSink, so the result follows JmespathTree's rules:
// non-negative integers become u64 and non-finite floats become null.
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

using input_value::InputValue;

// Unsigned addition wraps on overflow, and a wrapped sum is smaller than a. For example, a =
// UINT64_MAX - 1 and b = 3 give s = 1, which is less than a, so the result is UINT64_MAX.
uint64_t add_sat(uint64_t a, uint64_t b) {
  const uint64_t s = a + b;
  return s < a ? UINT64_MAX : s;
}

// The node pointer is the InputValue address that value_of passed to Value::hosted.
const InputValue& input_of(const void* node) { return *static_cast<const InputValue*>(node); }

}  // namespace

jmespath::Value input_document(const input_value::InputValue& input) {
  // The plain kinds are built directly, as JmespathSink builds them from
  // the value's writer; a content part goes through its record's writer.
  using input_value::InputValue;
  switch (input.kind()) {
    case InputValue::Kind::kRichContentPart:
      return engine_value(input);
    case InputValue::Kind::kObject: {
      const auto& entries = std::get<InputValue::Object>(input.value).entries;
      jmespath::Members members;
      members.reserve(entries.size());
      for (const auto& [key, item] : entries) members.push_back({key, input_document(item)});
      return jmespath::Value::object(std::move(members));
    }
    case InputValue::Kind::kArray: {
      const auto& items = std::get<InputValue::Array>(input.value);
      jmespath::Array array;
      array.reserve(items.size());
      for (const InputValue& item : items) array.push_back(input_document(item));
      return jmespath::Value::array(std::move(array));
    }
    case InputValue::Kind::kString:
      return jmespath::Value::string(std::get<std::string>(input.value));
    case InputValue::Kind::kInteger:
      // Goes through JmespathTree so that the numbers match what the sink would write: 5 becomes
      // u64(5), -5 stays i64(-5), and NaN or infinity becomes null.
      return JmespathTree().i64(std::get<int64_t>(input.value));
    case InputValue::Kind::kNumber:
      return JmespathTree().f64(std::get<double>(input.value));
    case InputValue::Kind::kBoolean:
      return jmespath::Value::boolean(std::get<bool>(input.value));
  }
  // Reached only when the variant index falls outside the seven kinds handled above.
  QUORUM_FAULT("input_document: kind out of range");
}

jmespath::Value InputHost::value(const jmespath::Metrics* known) const {
  return value_of(input_, known);
}

// An array or object hosted, any other value converted.
jmespath::Value InputHost::value_of(const InputValue& v, const jmespath::Metrics* known) const {
  // Hosting defers work: the node is &v, and the engine converts or measures it only when asked,
  // through the host's overrides.
  switch (v.kind()) {
    case InputValue::Kind::kObject:
      return jmespath::Value::hosted(jmespath::Type::kObject, *this, &v, known);
    case InputValue::Kind::kArray:
      return jmespath::Value::hosted(jmespath::Type::kArray, *this, &v, known);
    default:
      return input_document(v);
  }
}

void InputHost::fill_array(const void* node, jmespath::Array& items) const {
  const auto& array = std::get<InputValue::Array>(input_of(node).value);
  items.reserve(array.size());
  // Children get no known metrics, so each child is measured only if the engine needs its counts.
  for (const InputValue& item : array) items.push_back(value_of(item, nullptr));
}

void InputHost::fill_object(const void* node, jmespath::Members& members) const {
  const auto& entries = std::get<InputValue::Object>(input_of(node).value).entries;
  members.reserve(entries.size());
  for (const auto& [key, item] : entries) members.push_back({key, value_of(item, nullptr)});
}

jmespath::Metrics InputHost::measure(const void* node) const {
  return measure_tree(input_of(node));
}

// The metrics input_document(v) would have, without building it.
jmespath::Metrics InputHost::measure_tree(const InputValue& v) const {
  jmespath::Metrics m;
  auto add = [&m](const jmespath::Metrics& child) {
    m.depth = std::max(m.depth, child.depth + 1);
    m.nodes = add_sat(m.nodes, child.nodes);
    m.bytes = add_sat(m.bytes, child.bytes);
  };
  switch (v.kind()) {
    case InputValue::Kind::kRichContentPart: {
      // A content part is converted in full and its counts are read back from the result; it is
      // never kept in kept_.
      const jmespath::Value part = input_document(v);
      return {part.depth(), part.nodes(), part.bytes()};
    }
    case InputValue::Kind::kString:
      m.bytes = std::get<std::string>(v.value).size();
      return m;
    case InputValue::Kind::kObject:
    case InputValue::Kind::kArray:
      break;
    default:
      return m;
  }
  // Skipping the lookup while the map is empty avoids hashing on every call until a large subtree
  // has been kept.
  if (!kept_.empty()) {
    if (auto found = kept_.find(&v); found != kept_.end()) return found->second;
  }
  // A container counts as one level: add raises depth to one more than its deepest child, so an
  // empty array or object has depth 1.
  m.depth = 1;
  if (v.kind() == InputValue::Kind::kObject) {
    for (const auto& [key, item] : std::get<InputValue::Object>(v.value).entries) {
      add(measure_tree(item));
      // Object keys count toward bytes as well as values, as they would in the converted object.
      m.bytes = add_sat(m.bytes, key.size());
    }
  } else {
    for (const InputValue& item : std::get<InputValue::Array>(v.value)) add(measure_tree(item));
  }
  // Only subtrees of at least kKeptFrom nodes are kept, so smaller ones are measured again on each
  // call. Entries are keyed by address, which holds because the input is a const reference that
  // outlives the host.
  if (m.nodes >= kKeptFrom) kept_.emplace(&v, m);
  return m;
}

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
  // object_sorted relies on the push order already being ascending by bytes. For example,
  // "tasks_max" comes before "tasks_min" because 'a' is less than 'i'. A new key must be pushed in
  // its sorted place.
  return jmespath::Value::object_sorted(std::move(members));
}

}  // namespace functions::expression::jmespath_document
