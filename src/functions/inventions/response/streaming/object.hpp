// The object tag of a function invention chunk: scalar first, then vector;
// read and written as its text. The final record's tag (unary/object.hpp)
// has its values in the same order.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace functions::inventions::response::streaming::object {

// ORDER InventionObject: scalar, vector.
enum class Object : uint8_t { kScalar, kVector };

}  // namespace functions::inventions::response::streaming::object

template <>
struct record::EnumNames<functions::inventions::response::streaming::object::Object> {
  static constexpr std::array<std::string_view, 2> names = {
      "alpha.scalar.function.invention.chunk", "alpha.vector.function.invention.chunk"};
};
