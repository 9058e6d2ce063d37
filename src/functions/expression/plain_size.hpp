// PlainSize: what the reader of a plain input (objects, arrays, strings,
// numbers and booleans: no content part) counts while it reads, so that
// nothing walks the tree again to learn its size.
#pragma once

#include <cstdint>

namespace functions::expression::input_value {

// `values` counts every value, containers included, as record writers write
// them; `bytes` the text of strings and keys; `height` is 0 for a scalar,
// else one more than the height of its highest item (an empty container's
// is 1).
struct PlainSize {
  uint64_t values = 1;
  uint64_t bytes = 0;
  uint32_t height = 0;
};

}  // namespace functions::expression::input_value
