// The object tag of a final recursive function invention: scalar first, then
// vector, in the order of the chunk's tag (streaming/object.hpp), from which
// a conversion takes it by position.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace functions::inventions::recursive::response::unary::object {

// ORDER RecursiveInventionObject: scalar, vector.
enum class Object : uint8_t { kScalar, kVector };

}  // namespace functions::inventions::recursive::response::unary::object

template <>
struct record::EnumNames<functions::inventions::recursive::response::unary::object::Object> {
  static constexpr std::array<std::string_view, 2> names = {
      "alpha.scalar.function.invention.recursive", "alpha.vector.function.invention.recursive"};
};
