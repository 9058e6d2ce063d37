// The object tag of a laboratory execution chunk: the one value
// "laboratory.execution.chunk".
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace laboratories::executions::response::streaming::object {

enum class Object : uint8_t { kLaboratoryExecutionChunk };

}  // namespace laboratories::executions::response::streaming::object

template <>
struct record::EnumNames<laboratories::executions::response::streaming::object::Object> {
  static constexpr std::array<std::string_view, 1> names = {"laboratory.execution.chunk"};
};
