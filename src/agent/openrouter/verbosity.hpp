// agent::openrouter::verbosity::Verbosity: the answer verbosity of an openrouter agent, read and
// written as its text (case-sensitive).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace agent::openrouter::verbosity {

// ORDER Verbosity: declared order, the names below and the position of each value
// when read by number.
enum class Verbosity : uint8_t { kLow, kMedium, kHigh, kMax };

}  // namespace agent::openrouter::verbosity

template <>
struct record::EnumNames<agent::openrouter::verbosity::Verbosity> {
  // ORDER Verbosity
  static constexpr std::array<std::string_view, 4> names = {"low", "medium", "high", "max"};
};
