// The object tag of a final vector completion: the one value
// "vector.completion", read and written as its text.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace vector::completions::response::unary::object {

enum class Object : uint8_t { kVectorCompletion };

}  // namespace vector::completions::response::unary::object

template <>
struct record::EnumNames<vector::completions::response::unary::object::Object> {
  static constexpr std::array<std::string_view, 1> names = {"vector.completion"};
};
