// agent::upstream::Upstream: the kind of upstream that served something (an
// agent completion's `upstream`), read and written as its text.
//
// "unknown" names no agent definition; the others are the agent kinds, in
// their order (kinds.hpp checks it), each of whose definitions begins with
// its name as a constant tag.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace agent::upstream {

// ORDER Upstream: declared order, the names below and the position of each
// value when read by number.
enum class Upstream : uint8_t { kUnknown, kOpenrouter, kClaudeAgentSdk, kCodexSdk, kMock };

}  // namespace agent::upstream

template <>
struct record::EnumNames<agent::upstream::Upstream> {
  // ORDER Upstream
  static constexpr std::array<std::string_view, 5> names = {
      "unknown", "openrouter", "claude_agent_sdk", "codex_sdk", "mock"};
};
