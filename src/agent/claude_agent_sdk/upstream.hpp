// agent::claude_agent_sdk::upstream::Upstream: the marker of the "claude_agent_sdk" agent kind, the
// required first field of its definitions and of its continuation record; it accepts exactly the
// text "claude_agent_sdk" (case-sensitive) and writes it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace agent::claude_agent_sdk::upstream {

enum class Upstream : uint8_t { kClaudeAgentSdk };

}  // namespace agent::claude_agent_sdk::upstream

template <>
struct record::EnumNames<agent::claude_agent_sdk::upstream::Upstream> {
  static constexpr std::array<std::string_view, 1> names = {"claude_agent_sdk"};
};
