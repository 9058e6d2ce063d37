// The JMESPath parser: a Pratt (top-down operator precedence) parser over the
// lexer's tokens, building the flat Ast of ast.hpp.
//
// A parse runs under a work meter of its own (kMaxSteps at the engine's rates,
// and the call's budget when there is one): the text is charged by its bytes
// before it is read, which bounds its length (512 MiB without a call budget,
// so offsets fit 32 bits), and each token is a step. What the parse
// allocates beyond the text is bounded as lexer.hpp says.
//
// Function names are resolved against the runtime here; a name the runtime
// does not hold is kept as kNoFunction and fails only when evaluated, as a
// runtime error. Recursion is bounded by kMaxParseDepth and by the thread's
// remaining stack (base::NativeStack); deeper nesting is a parse error, never
// a stack overflow.
#pragma once

#include <cstddef>
#include <string_view>

#include "lib/base/result.hpp"
#include "lib/jmespath/ast.hpp"
#include "lib/jmespath/error.hpp"
#include "lib/jmespath/runtime.hpp"

namespace jmespath {

inline constexpr size_t kMaxParseDepth = 256;

// Parses `text`. Errors are parse errors without their expression text filled.
base::Result<Ast, Error> parse_ast(std::string_view text, const Runtime& runtime);

}  // namespace jmespath
