// agent::openrouter::output_mode::OutputMode: how an openrouter agent delivers its output, read and
// written as its text (case-sensitive).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace agent::openrouter::output_mode {

// ORDER OutputMode: declared order, the names below and the position of each value
// when read by number.
enum class OutputMode : uint8_t { kInstruction, kJsonSchema, kToolCall };

}  // namespace agent::openrouter::output_mode

template <>
struct record::EnumNames<agent::openrouter::output_mode::OutputMode> {
  // ORDER OutputMode
  static constexpr std::array<std::string_view, 3> names = {"instruction", "json_schema",
                                                            "tool_call"};
};
