// The object tag of a final agent completion: the one value
// "agent.completion", read and written as its text.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace agent::completions::response::unary::object {

enum class Object : uint8_t { kAgentCompletion };

}  // namespace agent::completions::response::unary::object

template <>
struct record::EnumNames<agent::completions::response::unary::object::Object> {
  static constexpr std::array<std::string_view, 1> names = {"agent.completion"};
};
