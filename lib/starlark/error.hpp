// Errors of parsing and evaluation, and their one rendering.
//
// An Error carries the message, the span it points at (when known) and the
// Starlark calls in progress when it arose. It becomes text only through
// render_error, which gives the traceback, the "error: " line, the "-->"
// location and the marked source lines.
#pragma once

#include <string>
#include <vector>

#include "lib/starlark/source.hpp"

namespace starlark {

// One call in progress: the function that made the call (its name, or
// "<module>" for top-level code) and the span of the call expression.
struct StackFrame {
  std::string function;
  Span call_site;
};

struct Error {
  std::string message;
  bool has_span = false;
  Span span;
  // Outermost call first. Empty for errors outside any called function.
  std::vector<StackFrame> stack;
};

// The error's text:
//   Traceback (most recent call last):        (only with a call stack)
//     * expression:3, in <module>
//         f(1)
//   error: <message>
//    --> expression:2:10
//     |
//   2 |   return 1 + x
//     |          ^^^^^
//     |
// An error with neither span nor stack renders as its message alone.
std::string render_error(const Error& error, const Source& source);

}  // namespace starlark
