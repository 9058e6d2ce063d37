// The kind tag of a final function execution: "scalar.function.execution" or
// "vector.function.execution".
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace functions::executions::response::unary::object {

// ORDER kind: scalar first, vector second (the chunk tag's order too).
enum class Object : uint8_t { kScalar, kVector };

}  // namespace functions::executions::response::unary::object

template <>
struct record::EnumNames<functions::executions::response::unary::object::Object> {
  static constexpr std::array<std::string_view, 2> names = {"scalar.function.execution",
                                                            "vector.function.execution"};
};
