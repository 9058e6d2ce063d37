// The resolver: gives every name of a parsed program its Binding.
//
// Algorithm. Blocks form a tree parallel to the syntax: the module block,
// one block per function (def or lambda) and one per comprehension. A name
// bound anywhere in a block (assignment, for, def, parameter, load, a
// comprehension's for clause) belongs to that block for all its uses, even
// those before the binding. The first pass walks the program, binds names
// and records every use with its block; the second pass looks each use up,
// innermost block first:
//  - a block of the same function: a local slot (kLocal, or kCell when an
//    inner function captures it);
//  - a block of an enclosing function: the slot is marked as a cell there,
//    and every function in between gets a free variable (kFree) that passes
//    the cell down;
//  - the module block: a global (kGlobal), including the names the host
//    predeclares;
//  - the shared globals (kUniversal);
//  - else the error "Variable `x` not found".
// Comprehension variables are locals of the enclosing function; at top level
// they live in the top-level frame (Program::num_toplevel_locals). Type
// annotations are compiled here (types.hpp). Resolution errors are
// evaluation errors of the program.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "lib/base/result.hpp"
#include "lib/starlark/ast.hpp"
#include "lib/starlark/error.hpp"

namespace starlark {

struct ResolveEnv {
  // Module globals given by the host; they take global slots 0..n-1.
  std::span<const std::string_view> predeclared;
  // Slot of a name in the shared globals, or -1.
  std::function<int(std::string_view)> universal;
};

base::Result<base::Unit, Error> resolve(Program& program, const Source& source,
                                        const ResolveEnv& env);

}  // namespace starlark
