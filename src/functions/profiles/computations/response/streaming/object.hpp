// The object tag of a profile computation chunk: the one value
// "function.profile.computation.chunk".
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace functions::profiles::computations::response::streaming::object {

enum class Object : uint8_t { kFunctionProfileComputationChunk };

}  // namespace functions::profiles::computations::response::streaming::object

template <>
struct record::EnumNames<functions::profiles::computations::response::streaming::object::Object> {
  static constexpr std::array<std::string_view, 1> names = {"function.profile.computation.chunk"};
};
