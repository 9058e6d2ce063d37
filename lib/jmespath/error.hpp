// jmespath::Error: the failure of a parse or a search, and its display text.
//
// An error records where it happened as a byte offset into the expression
// text; line and column are computed only when the text is shown:
//
//   <Parse error: |Runtime error: ><reason> (line L, column C)\n
//   <expression text with a caret line after line L>
//
// L counts the line feeds before the offset and C the characters (UTF-8 code
// points, not bytes) after the last of them. The caret line is C blanks, "^"
// and a line feed, inserted directly after the line feed that ends line L, or
// appended after a line feed when line L is the last line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace jmespath {

enum class ErrorKind : uint8_t { kParse, kRuntime };

// The class of an error, as the JMESPath specification names them. kLimit is
// the engine's own: a depth, size or step limit that hostile input reached.
enum class ErrorCode : uint8_t {
  kSyntax,
  kInvalidType,
  kInvalidArity,
  kUnknownFunction,
  kInvalidValue,
  kLimit,
};

struct Error {
  ErrorKind kind = ErrorKind::kRuntime;
  ErrorCode code = ErrorCode::kSyntax;
  std::string reason;      // e.g. "Invalid slice"
  size_t offset = 0;       // byte offset into `expression`
  std::string expression;  // the whole expression text

  static Error parse(std::string reason, size_t offset) {
    return Error{ErrorKind::kParse, ErrorCode::kSyntax, std::move(reason), offset, {}};
  }
  // A parse that reached a size or work limit.
  static Error parse_limit(std::string reason, size_t offset) {
    return Error{ErrorKind::kParse, ErrorCode::kLimit, std::move(reason), offset, {}};
  }
  static Error runtime(ErrorCode code, std::string reason, size_t offset) {
    return Error{ErrorKind::kRuntime, code, std::move(reason), offset, {}};
  }

  // The display text described above.
  std::string to_string() const;
};

// Zero-based line and column (in characters) of byte `offset` in `text`.
struct Position {
  size_t line = 0;
  size_t column = 0;
};
Position position_of(std::string_view text, size_t offset);

}  // namespace jmespath
