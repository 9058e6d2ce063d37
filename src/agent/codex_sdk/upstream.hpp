// agent::codex_sdk::upstream::Upstream: the marker of the "codex_sdk" agent kind, the required
// first field of its definitions and of its continuation record; it accepts exactly the text
// "codex_sdk" (case-sensitive) and writes it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace agent::codex_sdk::upstream {

enum class Upstream : uint8_t { kCodexSdk };

}  // namespace agent::codex_sdk::upstream

template <>
struct record::EnumNames<agent::codex_sdk::upstream::Upstream> {
  static constexpr std::array<std::string_view, 1> names = {"codex_sdk"};
};
