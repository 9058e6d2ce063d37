// The object tag of a recursive function invention chunk: scalar first, then
// vector; read and written as its text. The final record's tag
// (unary/object.hpp) has its values in the same order.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace functions::inventions::recursive::response::streaming::object {

// ORDER RecursiveInventionObject: scalar, vector.
enum class Object : uint8_t { kScalar, kVector };

}  // namespace functions::inventions::recursive::response::streaming::object

template <>
struct record::EnumNames<functions::inventions::recursive::response::streaming::object::Object> {
  static constexpr std::array<std::string_view, 2> names = {
      "alpha.scalar.function.invention.recursive.chunk",
      "alpha.vector.function.invention.recursive.chunk"};
};
