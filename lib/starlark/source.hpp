// Program text and the positions in it.
//
// Every token and syntax node carries a Span of byte offsets into the text;
// lines and columns are computed only when an error is shown. A Source owns
// the program text (copied once, when the evaluation starts) and is immutable
// afterwards, so spans and string views into it stay valid for its lifetime.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace starlark {

// Half-open byte range [begin, end) in the program text.
struct Span {
  uint32_t begin = 0;
  uint32_t end = 0;
};

// 1-based line and column; the column counts code points, not bytes.
struct Position {
  uint32_t line = 1;
  uint32_t column = 1;
};

class Source {
 public:
  Source(std::string file_name, std::string text)
      : file_name_(std::move(file_name)), text_(std::move(text)) {}
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  std::string_view file_name() const { return file_name_; }
  std::string_view text() const { return text_; }

  // Requires: offset <= text().size().
  Position position(uint32_t offset) const;
  // The text of the 1-based line `line`, without its line end.
  std::string_view line_text(uint32_t line) const;

  // Appends the marked source lines of `span`: a blank gutter line, each
  // line of the span behind a "N | " gutter followed by a line of "^" under
  // the spanned characters, and a closing blank gutter line.
  void render_snippet(Span span, std::string& out) const;
  // Appends "file:line:column" of the span's start.
  void render_location(Span span, std::string& out) const;

 private:
  std::string file_name_;
  std::string text_;
};

}  // namespace starlark
