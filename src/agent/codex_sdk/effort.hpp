// agent::codex_sdk::effort::Effort: the effort level of a codex_sdk agent, read and written as its
// text (case-sensitive).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace agent::codex_sdk::effort {

// ORDER Effort: declared order, the names below and the position of each value
// when read by number.
enum class Effort : uint8_t { kMinimal, kLow, kMedium, kHigh };

}  // namespace agent::codex_sdk::effort

template <>
struct record::EnumNames<agent::codex_sdk::effort::Effort> {
  // ORDER Effort
  static constexpr std::array<std::string_view, 4> names = {"minimal", "low", "medium", "high"};
};
