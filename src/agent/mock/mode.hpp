// agent::mock::mode::Mode: the kind of answer a mock agent imitates, read and written as its text
// (case-sensitive).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"

namespace agent::mock::mode {

// ORDER Mode: declared order, the names below and the position of each value
// when read by number.
enum class Mode : uint8_t { kDefault, kInvention, kLaboratoryBuilder, kLaboratoryEvaluation };

}  // namespace agent::mock::mode

template <>
struct record::EnumNames<agent::mock::mode::Mode> {
  // ORDER Mode
  static constexpr std::array<std::string_view, 4> names = {
      "default", "invention", "laboratory_builder", "laboratory_evaluation"};
};
