// The object tag of a vector completion chunk: the one value
// "vector.completion.chunk", read and written as its text.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace vector::completions::response::streaming::object {

enum class Object : uint8_t { kVectorCompletionChunk };

}  // namespace vector::completions::response::streaming::object

template <>
struct record::EnumNames<vector::completions::response::streaming::object::Object> {
  static constexpr std::array<std::string_view, 1> names = {"vector.completion.chunk"};
};
