// The kind tag of a function execution chunk: "scalar.function.execution.chunk"
// or "vector.function.execution.chunk".
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace functions::executions::response::streaming::object {

// ORDER kind: scalar first, vector second (the final tag's order too).
enum class Object : uint8_t { kScalar, kVector };

}  // namespace functions::executions::response::streaming::object

template <>
struct record::EnumNames<functions::executions::response::streaming::object::Object> {
  static constexpr std::array<std::string_view, 2> names = {"scalar.function.execution.chunk",
                                                            "vector.function.execution.chunk"};
};
