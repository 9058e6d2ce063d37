// agent::mock::upstream::Upstream: the marker of the "mock" agent kind, the required first field of
// its definitions and of its continuation record; it accepts exactly the text "mock"
// (case-sensitive) and writes it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace agent::mock::upstream {

enum class Upstream : uint8_t { kMock };

}  // namespace agent::mock::upstream

template <>
struct record::EnumNames<agent::mock::upstream::Upstream> {
  static constexpr std::array<std::string_view, 1> names = {"mock"};
};
