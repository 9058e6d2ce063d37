/*
 * Turns an Error into the text users see: an optional traceback of call frames, the "error: "
 * line, and, when a span is known, its location and marked source lines. Long tracebacks keep only
 * their first and last ten frames.
 */
#include "lib/starlark/error.hpp"

namespace starlark {
namespace {

// Tracebacks longer than this show their first and last frames only.
constexpr size_t kMaxShownFrames = 20;

void render_frame(const StackFrame& frame, const Source& source, std::string& out) {
  Position p = source.position(frame.call_site.begin);
  out += "  * ";
  out += source.file_name();
  out += ':';
  out += std::to_string(p.line);
  out += ", in ";
  out += frame.function;
  out += '\n';
  std::string_view line = source.line_text(p.line);
  // Leading indentation is dropped, and a blank or whitespace-only line prints no source line.
  size_t start = line.find_first_not_of(" \t");
  if (start != std::string_view::npos) {
    out += "      ";
    out += line.substr(start);
    out += '\n';
  }
}

}  // namespace

std::string render_error(const Error& error, const Source& source) {
  if (!error.has_span && error.stack.empty()) return error.message;
  std::string out;
  if (!error.stack.empty()) {
    out += "Traceback (most recent call last):\n";
    size_t n = error.stack.size();
    for (size_t i = 0; i < n; ++i) {
      // For example, with 25 frames: frames 0 to 9 print, then "... (5 more frames)", then i jumps
      // so the loop resumes at frame 15 and prints through 24.
      if (n > kMaxShownFrames && i == kMaxShownFrames / 2) {
        size_t skip = n - kMaxShownFrames;
        out += "  ... (";
        out += std::to_string(skip);
        out += " more frames)\n";
        i += skip - 1;
        continue;
      }
      render_frame(error.stack[i], source, out);
    }
  }
  out += "error: ";
  out += error.message;
  out += '\n';
  if (error.has_span) {
    out += " --> ";
    source.render_location(error.span, out);
    out += '\n';
    source.render_snippet(error.span, out);
  }
  return out;
}

}  // namespace starlark
