// The parser: tokens to a Program, under the system's fixed dialect.
//
// The dialect has def, lambda, load (parsed; it fails when run), keyword-only
// parameters, top-level if and for, and type annotations; it refuses
// positional-only parameters and f-strings with the two messages
//   "/ positional-only-arguments is not allowed in this dialect"
//   "Your Starlark dialect must enable f-strings to use them".
// Besides the grammar the parser checks what needs no name resolution:
// parameter order and duplicates, argument order and duplicate names,
// assignment targets, return/break/continue/load placement, and the
// nesting and size bounds of limits.hpp.
#pragma once

#include <memory>

#include "lib/base/result.hpp"
#include "lib/starlark/ast.hpp"
#include "lib/starlark/error.hpp"
#include "lib/starlark/source.hpp"

namespace starlark {

// Requires: `source` outlives the Program (names in the tree view its text).
base::Result<std::unique_ptr<Program>, Error> parse(const Source& source);

}  // namespace starlark
