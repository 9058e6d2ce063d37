// The object tag of an agent completion chunk: the one value
// "agent.completion.chunk", read and written as its text.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace agent::completions::response::streaming::object {

enum class Object : uint8_t { kAgentCompletionChunk };

}  // namespace agent::completions::response::streaming::object

template <>
struct record::EnumNames<agent::completions::response::streaming::object::Object> {
  static constexpr std::array<std::string_view, 1> names = {"agent.completion.chunk"};
};
