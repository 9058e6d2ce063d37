// Strict JSON parser (RFC 8259) into json::Value.
//
// Numbers follow value.hpp's invariant 1. Duplicate object keys keep the last
// value at the first key's position. Nesting deeper than kMaxDepth fails
// cleanly instead of exhausting the stack.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "lib/base/result.hpp"
#include "lib/json/value.hpp"

namespace json {

inline constexpr size_t kMaxDepth = 512;

struct ParseError {
  std::string message;  // e.g. "expected value"
  size_t offset = 0;    // byte offset into the text
};

// Parses one JSON text; whitespace around it is allowed, anything else after
// it is an error. The text must be valid UTF-8.
base::Result<Value, ParseError> parse(std::string_view text);

}  // namespace json
