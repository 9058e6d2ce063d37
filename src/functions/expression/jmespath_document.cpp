#include "src/functions/expression/jmespath_document.hpp"

#include <cmath>

#include "lib/base/fault.hpp"
#include "src/functions/expression/input_value.hpp"

namespace functions::expression::jmespath_document {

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
