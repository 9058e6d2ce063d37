// JSON text into json::Value, through the one parser (reader.hpp).
//
// Numbers follow value.hpp's invariant 1. Duplicate object keys keep the last
// value at the first key's position, unless the caller asks to keep every
// member as written (ParseOptions::keep_repeated_keys), for readers that must
// report a repeated key themselves. Nesting deeper than kMaxDepth, or than
// the thread's stack allows, fails cleanly.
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

struct ParseOptions {
  // Every member of an object is kept, in text order, repeated keys included.
  bool keep_repeated_keys = false;
};

// Parses one JSON text; whitespace around it is allowed, anything else after
// it is an error. The text must be valid UTF-8.
base::Result<Value, ParseError> parse(std::string_view text, ParseOptions options = {});

}  // namespace json
