/*
 * Measures an input tree depth-first into one PlainSize, giving up with nullopt at the first
 * content part or object key "type"; any counts gathered before that are discarded.
 */
#include "src/functions/expression/plain_size.hpp"

#include <algorithm>

#include "src/functions/expression/input_value.hpp"

namespace functions::expression::input_value {
namespace {

// Adds the values under `input` (at `depth`) to `size`; false when the tree
// is not plain.
bool count(const InputValue& input, uint32_t depth, PlainSize& size) {
  switch (input.kind()) {
    case InputValue::Kind::kRichContentPart:
      return false;
    case InputValue::Kind::kObject:
      // A container raises height to depth+1: ["ab"] ends with height 1, values 2 and bytes 2, the
      // string adding no height.
      size.height = std::max(size.height, depth + 1);
      for (const auto& [key, item] : std::get<InputValue::Object>(input.value).entries) {
        if (key == "type") return false;
        ++size.values;
        size.bytes += key.size();
        if (!count(item, depth + 1, size)) return false;
      }
      return true;
    case InputValue::Kind::kArray:
      size.height = std::max(size.height, depth + 1);
      for (const InputValue& item : std::get<InputValue::Array>(input.value)) {
        ++size.values;
        if (!count(item, depth + 1, size)) return false;
      }
      return true;
    case InputValue::Kind::kString:
      size.bytes += std::get<std::string>(input.value).size();
      return true;
    // Other scalars add nothing here; each item was already counted by its container, and the root
    // by the initial 1.
    default:
      return true;
  }
}

}  // namespace

std::optional<PlainSize> plain_size(const InputValue& input) {
  PlainSize size;
  if (!count(input, 0, size)) return std::nullopt;
  return size;
}

}  // namespace functions::expression::input_value
