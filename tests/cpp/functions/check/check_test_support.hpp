// Input values from JSON text, for the tables of the check suites.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "lib/json/parse.hpp"
#include "src/functions/expression/input_value.hpp"

namespace check_test {

inline functions::expression::input_value::InputValue value_of(std::string_view json_text) {
  using functions::expression::input_value::InputValue;
  auto v = json::parse(json_text);
  EXPECT_TRUE(v.ok()) << json_text;
  if (!v.ok()) return InputValue{};
  auto r = InputValue::from_json(v.value());
  EXPECT_TRUE(r.ok()) << json_text;
  return r.ok() ? std::move(r).value() : InputValue{};
}

}  // namespace check_test
