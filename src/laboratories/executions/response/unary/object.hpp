// The object tag of a final laboratory execution: the one value
// "laboratory.execution".
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace laboratories::executions::response::unary::object {

enum class Object : uint8_t { kLaboratoryExecution };

}  // namespace laboratories::executions::response::unary::object

template <>
struct record::EnumNames<laboratories::executions::response::unary::object::Object> {
  static constexpr std::array<std::string_view, 1> names = {"laboratory.execution"};
};
