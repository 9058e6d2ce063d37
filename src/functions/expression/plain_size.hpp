// PlainSize: what the reader of a plain input (objects, arrays, strings,
// numbers and booleans: no content part) counts while it reads, so that
// nothing walks the tree again to learn its size.
#pragma once

#include <cstdint>
#include <optional>

namespace functions::expression::input_value {

struct InputValue;

// `values` counts every value, containers included, as record writers write
// them; `bytes` the text of strings and keys; `height` is 0 for a scalar,
// else one more than the height of its highest item (an empty container's
// is 1).
struct PlainSize {
  uint64_t values = 1;
  uint64_t bytes = 0;
  uint32_t height = 0;
};

// The size of `input` counted by a walk, for a caller whose reader did not
// count it; nullopt when the input is not plain (it holds a content part, or
// an object with a "type" key, which a reader would have tried as one).
std::optional<PlainSize> plain_size(const InputValue& input);

}  // namespace functions::expression::input_value
