/*
 * Maps a byte offset in an expression to a zero-based line and character column, and builds the
 * error display text with a caret line placed under that column.
 */
#include "lib/jmespath/error.hpp"

#include <algorithm>

#include "lib/base/utf8.hpp"

namespace jmespath {

Position position_of(std::string_view text, size_t offset) {
  // An offset past the end is clamped, so it points just after the last character.
  offset = std::min(offset, text.size());
  Position pos;
  for (size_t i = 0; i < offset; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++pos.line;
      pos.column = 0;
    } else if (!base::utf8::is_continuation(c)) {
      ++pos.column;  // the first byte of a character; continuation bytes do not count
    }
  }
  return pos;
}

std::string Error::to_string() const {
  Position pos = position_of(expression, offset);
  std::string out;
  out.reserve(reason.size() + 2 * expression.size() + pos.column + 64);
  out += kind == ErrorKind::kParse ? "Parse error: " : "Runtime error: ";
  out += reason;
  out += " (line ";
  out += std::to_string(pos.line);
  out += ", column ";
  out += std::to_string(pos.column);
  out += ")\n";
  std::string marker(pos.column, ' ');
  marker += "^\n";
  // Find the line feed that ends line `pos.line`, if any.
  size_t line_end = std::string::npos;
  size_t start = 0;
  // Counts line feeds until the one that ends line pos.line; if the text has too few, line_end
  // stays npos.
  for (size_t line = 0;; ++line) {
    size_t nl = expression.find('\n', start);
    if (nl == std::string::npos) break;
    if (line == pos.line) {
      line_end = nl;
      break;
    }
    start = nl + 1;
  }
  if (line_end == std::string::npos) {
    out += expression;
    out += '\n';
    out += marker;
  } else {
    out.append(expression, 0, line_end + 1);
    out += marker;
    out.append(expression, line_end + 1, std::string::npos);
  }
  return out;
}

}  // namespace jmespath
