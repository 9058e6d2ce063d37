#include "lib/starlark/source.hpp"

#include <algorithm>

namespace starlark {
namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// At most this many lines of a long span are shown; the rest are elided.
constexpr uint32_t kMaxSnippetLines = 6;

}  // namespace

Position Source::position(uint32_t offset) const {
  offset = std::min<uint32_t>(offset, static_cast<uint32_t>(text_.size()));
  Position p;
  uint32_t line_start = 0;
  for (uint32_t i = 0; i < offset; ++i) {
    if (text_[i] == '\n') {
      ++p.line;
      line_start = i + 1;
    }
  }
  for (uint32_t i = line_start; i < offset; ++i) {
    if (!is_continuation(static_cast<unsigned char>(text_[i]))) ++p.column;
  }
  return p;
}

std::string_view Source::line_text(uint32_t line) const {
  size_t start = 0;
  for (uint32_t l = 1; l < line; ++l) {
    size_t nl = text_.find('\n', start);
    if (nl == std::string::npos) return {};
    start = nl + 1;
  }
  size_t end = text_.find('\n', start);
  if (end == std::string::npos) end = text_.size();
  std::string_view s(text_.data() + start, end - start);
  if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
  return s;
}

void Source::render_location(Span span, std::string& out) const {
  Position p = position(span.begin);
  out += file_name_;
  out += ':';
  out += std::to_string(p.line);
  out += ':';
  out += std::to_string(p.column);
}

void Source::render_snippet(Span span, std::string& out) const {
  if (span.end < span.begin) span.end = span.begin;
  Position first = position(span.begin);
  // A span ending right after a line feed ends on the line before it.
  uint32_t last_offset = span.end > span.begin ? span.end - 1 : span.begin;
  Position last = position(last_offset);
  uint32_t last_line = last.line;
  std::string number = std::to_string(last_line);
  std::string gutter(number.size(), ' ');
  // A long span shows its first and last lines around an ellipsis.
  bool elide = last.line - first.line + 1 > kMaxSnippetLines;
  uint32_t head_end = first.line + kMaxSnippetLines / 2 - 1;
  uint32_t tail_start = last.line - kMaxSnippetLines / 2 + 2;

  out += gutter;
  out += " |\n";
  for (uint32_t line = first.line; line <= last_line; ++line) {
    if (elide && line == head_end + 1) {
      out += gutter;
      out += " | ...\n";
      line = tail_start - 1;
      continue;
    }
    std::string_view text = line_text(line);
    std::string label = std::to_string(line);
    out += std::string(number.size() - label.size(), ' ');
    out += label;
    out += " | ";
    out += text;
    out += '\n';
    // Columns of the marked range on this line, in code points.
    uint32_t from = line == first.line ? first.column : 1;
    uint32_t to;  // exclusive
    if (line == last.line) {
      to = span.end > span.begin ? last.column + 1 : from + 1;
    } else {
      to = 1;
      for (char c : text) {
        if (!is_continuation(static_cast<unsigned char>(c))) ++to;
      }
      if (to <= from) to = from + 1;  // mark the line end itself
    }
    out += gutter;
    out += " | ";
    // Copy tabs from the line so that the marks line up under them.
    uint32_t col = 1;
    for (size_t i = 0; i < text.size() && col < from; ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (is_continuation(c)) continue;
      out += c == '\t' ? '\t' : ' ';
      ++col;
    }
    for (; col < from; ++col) out += ' ';
    out.append(to > from ? to - from : 1, '^');
    out += '\n';
  }
  out += gutter;
  out += " |\n";
}

}  // namespace starlark
