// Why an assistant turn ended: five values, read and written as their texts.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace agent::completions::response::finish_reason {

// ORDER FinishReason: the texts below and the random choice among five.
enum class FinishReason : uint8_t { kStop, kLength, kToolCalls, kContentFilter, kError };

}  // namespace agent::completions::response::finish_reason

template <>
struct record::EnumNames<agent::completions::response::finish_reason::FinishReason> {
  static constexpr std::array<std::string_view, 5> names = {"stop", "length", "tool_calls",
                                                            "content_filter", "error"};
};
