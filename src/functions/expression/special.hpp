// Special: the named values an embedded expression may ask for instead of
// evaluating a program ({"$special": name}).
#pragma once

#include <array>
#include <string_view>

#include "lib/record/record.hpp"

namespace functions::expression::special {

// ORDER SPECIAL: the declaration order is the index random draws pick by.
enum class Special {
  kInput,
  kOutput,
  kTaskOutputL1Normalized,
  kTaskOutputWeightedSum,
  kInputItemsOutputLength,
  kInputItemsOptionalContextSplit,
  kInputItemsOptionalContextMerge,
};

inline constexpr std::array<std::string_view, 7> kSpecialNames = {
    "input",
    "output",
    "task_output_l1_normalized",
    "task_output_weighted_sum",
    "input_items_output_length",
    "input_items_optional_context_split",
    "input_items_optional_context_merge",
};

}  // namespace functions::expression::special

template <>
struct record::EnumNames<functions::expression::special::Special> {
  static constexpr auto names = functions::expression::special::kSpecialNames;
};
