// JSON text into jmespath::Value: the reader behind backtick literals,
// quoted identifiers and to_number, through the one JSON parser
// (lib/json/reader.hpp) with the engine's own rules.
//
// Numbers follow the engine's number model: an integer that fits 64 bits is
// u64 when non-negative and i64 when negative; any other number (fraction,
// exponent, or too large) is f64. A number beyond the float range is no
// value of the model and fails, as in every JSON text the system reads.
// Objects are sorted by key and a repeated key keeps its last value. Nesting
// deeper than kMaxLiteralDepth, or than the thread's stack allows, fails
// instead of exhausting the stack, and so does a literal beyond what its
// LiteralBudget leaves, as soon as it passes it: a huge literal never
// allocates more than the budget allows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "lib/base/result.hpp"
#include "lib/base/work_meter.hpp"
#include "lib/jmespath/value.hpp"

namespace jmespath {

inline constexpr size_t kMaxLiteralDepth = 256;

struct LiteralError {
  std::string message;
  size_t offset = 0;   // byte offset into the text
  bool limit = false;  // the budget ran out (message empty), not a syntax error
};

// What literals may still build: values and bytes of text (strings and keys),
// spent as they are read; each value read is charged to `meter` as an item
// when there is one.
struct LiteralBudget {
  uint64_t nodes = kMaxValueNodes;
  uint64_t bytes = kMaxValueBytes;
  base::WorkMeter* meter = nullptr;
};

// One JSON value with optional whitespace around it.
base::Result<Value, LiteralError> parse_json(std::string_view text, LiteralBudget& budget);
inline base::Result<Value, LiteralError> parse_json(std::string_view text) {
  LiteralBudget budget;
  return parse_json(text, budget);
}

// `text` as a whole JSON number (no whitespace), or nullopt.
std::optional<Value> parse_json_number(std::string_view text);

}  // namespace jmespath
