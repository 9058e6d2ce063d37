// agent::openrouter::upstream::Upstream: the marker of the "openrouter" agent kind, the required
// first field of its definitions and of its continuation record; it accepts exactly the text
// "openrouter" (case-sensitive) and writes it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace agent::openrouter::upstream {

enum class Upstream : uint8_t { kOpenrouter };

}  // namespace agent::openrouter::upstream

template <>
struct record::EnumNames<agent::openrouter::upstream::Upstream> {
  static constexpr std::array<std::string_view, 1> names = {"openrouter"};
};
