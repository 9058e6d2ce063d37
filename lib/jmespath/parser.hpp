// The JMESPath parser: a Pratt (top-down operator precedence) parser over the
// lexer's tokens, building the flat Ast of ast.hpp.
//
// Function names are resolved against the runtime here; a name the runtime
// does not hold is kept as kNoFunction and fails only when evaluated, as a
// runtime error. Recursion is bounded by kMaxParseDepth; deeper nesting is a
// parse error, never a stack overflow.
#pragma once

#include <cstddef>
#include <string_view>

#include "lib/base/result.hpp"
#include "lib/jmespath/ast.hpp"
#include "lib/jmespath/error.hpp"
#include "lib/jmespath/runtime.hpp"

namespace jmespath {

inline constexpr size_t kMaxParseDepth = 256;
// Longer texts are refused so that offsets fit 32 bits.
inline constexpr size_t kMaxExpressionSize = size_t{1} << 30;

// Parses `text`. Errors are parse errors without their expression text filled.
base::Result<Ast, Error> parse_ast(std::string_view text, const Runtime& runtime);

}  // namespace jmespath
