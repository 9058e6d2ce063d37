// The lexical half of the JSON parser: its failures, strings and numbers.
// Reader (reader.hpp) builds trees from them; readers of single JSON strings
// and numbers (JMESPath quoted identifiers and to_number) use them alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace json {

// ORDER ParseErrorCode: kParseErrorMessages in scan.cpp follows this order.
enum class ParseErrorCode : uint8_t {
  kEndExpectedValue,
  kInvalidLiteral,
  kExpectedValue,
  kInvalidNumber,
  kNumberOutOfRange,
  kTrailing,
  kNesting,  // deeper than the reader's depth, or than the thread's stack allows
  kEndExpectedKey,
  kExpectedKey,
  kEndExpectedColon,
  kExpectedColon,
  kEndExpectedCommaOrBracket,
  kExpectedCommaOrBracket,
  kEndExpectedCommaOrBrace,
  kExpectedCommaOrBrace,
  kUnterminatedString,
  kControlCharacter,
  kInvalidEscape,
  kInvalidUnicodeEscape,
  kLoneSurrogate,
  kInvalidUtf8,
  kLimit,  // the builder's budget ran out
};

std::string_view parse_error_message(ParseErrorCode code);

// What a string's content did wrong, for readers that report all of it alike.
inline bool is_string_content_error(ParseErrorCode code) {
  return code >= ParseErrorCode::kControlCharacter && code <= ParseErrorCode::kInvalidUtf8;
}

// A JSON number in the system's number model: integers that fit 64 bits are
// kU64 (non-negative, "-0" included) or kI64 (negative); every other number
// is a finite kF64. A number beyond the float range is refused
// (kNumberOutOfRange); one below it reads as a zero of its sign.
struct Number {
  enum class Kind : uint8_t { kU64, kI64, kF64 };
  Kind kind = Kind::kU64;
  union {
    uint64_t u = 0;
    int64_t i;
    double f;
  };
};

// Reads the string whose opening quote is at p, appending its decoded text
// to `out`; p moves past the closing quote. On failure p is at the fault.
[[nodiscard]] std::optional<ParseErrorCode> scan_string(const unsigned char*& p,
                                                        const unsigned char* end, std::string& out);

// Reads the number that starts at p ('-' or a digit); p moves past it. On
// failure p is at the number's start.
[[nodiscard]] std::optional<ParseErrorCode> scan_number(const unsigned char*& p,
                                                        const unsigned char* end, Number& out);

// `text` as a whole JSON number (no whitespace), or nullopt.
std::optional<Number> parse_number(std::string_view text);

// Decodes `body`, the characters between the quotes of a JSON string, and
// appends them to `out`. On failure returns the offset in `body` of the
// fault (an escape's backslash, a control character, invalid UTF-8).
// Requires: body holds no unescaped quote.
std::optional<size_t> decode_string_body(std::string_view body, std::string& out);

}  // namespace json
