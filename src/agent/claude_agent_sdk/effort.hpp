// agent::claude_agent_sdk::effort::Effort: the effort level of a claude_agent_sdk agent, read and
// written as its text (case-sensitive).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace agent::claude_agent_sdk::effort {

// ORDER Effort: declared order, the names below and the position of each value
// when read by number.
enum class Effort : uint8_t { kLow, kMedium, kHigh, kMax };

}  // namespace agent::claude_agent_sdk::effort

template <>
struct record::EnumNames<agent::claude_agent_sdk::effort::Effort> {
  // ORDER Effort
  static constexpr std::array<std::string_view, 4> names = {"low", "medium", "high", "max"};
};
