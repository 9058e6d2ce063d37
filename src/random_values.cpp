#include "src/random_values.hpp"

#include <string>
#include <utility>

namespace random_values {

namespace {

json::Value random_scalar(rng::Unstructured& u) {
  switch (u.choose(4)) {
    case 0:
      return json::Value();
    case 1:
      return json::Value(u.boolean());
    case 2:
      return json::Value(static_cast<int64_t>(u.i32()));
    default:
      return json::Value(u.string());
  }
}

// An open array or object of random_json_value, with the key drawn for the
// value under construction.
struct Frame {
  json::Value container;
  std::string key;
};

}  // namespace

rng::BuildResult<json::Value> random_json_value(rng::Unstructured& u) {
  // The draw order of the plain recursive definition, with an explicit stack
  // so that deep nesting in a long buffer cannot exhaust the call stack.
  std::vector<Frame> stack;
  json::Value done;
  bool need_value = true;  // start a new value, or else ask the top frame for more
  while (true) {
    if (need_value) {
      if (!u.boolean()) {
        done = random_scalar(u);
      } else {
        stack.push_back(Frame{
            u.boolean() ? json::Value(json::Array()) : json::Value(json::Object()), std::string()});
        need_value = false;
        continue;
      }
    } else {
      Frame& top = stack.back();
      if (u.boolean()) {
        if (top.container.is_object()) top.key = u.string();
        need_value = true;
        continue;
      }
      done = std::move(top.container);
      stack.pop_back();
    }
    // `done` is a finished value: hand it to its parent, or return it.
    if (stack.empty()) return done;
    Frame& parent = stack.back();
    if (parent.container.is_array()) {
      parent.container.as_array().push_back(std::move(done));
    } else {
      parent.container.as_object().set(std::move(parent.key), std::move(done));
    }
    need_value = false;
  }
}

rng::BuildResult<decimal::Decimal> random_decimal(rng::Unstructured& u) {
  auto d = decimal::Decimal::from_f32(u.f32());
  return d.ok() ? d.value() : decimal::Decimal();
}

rng::BuildResult<std::vector<decimal::Decimal>> random_decimal_vec(rng::Unstructured& u) {
  return u.list(random_decimal);
}

rng::BuildResult<std::vector<std::vector<decimal::Decimal>>> random_decimal_vec_vec(
    rng::Unstructured& u) {
  return u.list(random_decimal_vec);
}

rng::BuildResult<std::vector<uint64_t>> random_u64_vec(rng::Unstructured& u) {
  return u.list([](rng::Unstructured& u) { return static_cast<uint64_t>(u.u32()); });
}

rng::BuildResult<std::optional<int64_t>> random_optional_i64(rng::Unstructured& u) {
  return u.optional([](rng::Unstructured& u) { return static_cast<int64_t>(u.i32()); });
}

rng::BuildResult<std::optional<uint64_t>> random_optional_u64(rng::Unstructured& u) {
  return u.optional([](rng::Unstructured& u) { return static_cast<uint64_t>(u.u32()); });
}

}  // namespace random_values
