// agent::claude_agent_sdk::output_mode::OutputMode: the only output mode of the "claude_agent_sdk"
// agent kind; it accepts exactly the text "instruction" (case-sensitive) and writes it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace agent::claude_agent_sdk::output_mode {

enum class OutputMode : uint8_t { kInstruction };

}  // namespace agent::claude_agent_sdk::output_mode

template <>
struct record::EnumNames<agent::claude_agent_sdk::output_mode::OutputMode> {
  static constexpr std::array<std::string_view, 1> names = {"instruction"};
};
