// The object tag of a final profile computation: the one value
// "function.profile.computation".
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace functions::profiles::computations::response::unary::object {

enum class Object : uint8_t { kFunctionProfileComputation };

}  // namespace functions::profiles::computations::response::unary::object

template <>
struct record::EnumNames<functions::profiles::computations::response::unary::object::Object> {
  static constexpr std::array<std::string_view, 1> names = {"function.profile.computation"};
};
