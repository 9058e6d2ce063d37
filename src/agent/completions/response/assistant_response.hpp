// The role tag of an assistant message of a completion: the one value
// "assistant", read and written as its text. It is what tells an assistant
// message from a tool message in the untagged message lists.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace agent::completions::response::assistant_response {

enum class AssistantRole : uint8_t { kAssistant };

}  // namespace agent::completions::response::assistant_response

template <>
struct record::EnumNames<agent::completions::response::assistant_response::AssistantRole> {
  static constexpr std::array<std::string_view, 1> names = {"assistant"};
};
