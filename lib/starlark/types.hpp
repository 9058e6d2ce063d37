// Type annotations: compiled from their expressions once per program,
// checked against values when a function is called, returns, or an
// annotated name is assigned.
//
// The type language: None, bool, int, float, str, list, dict, tuple;
// list[T], dict[K, V], tuple[T1, ..., Tn]; alternatives A | B. A bool is not
// an int and an int is not a float. Mismatches are evaluation errors:
//   "Type of parameter `x` doesn't match, expected `str`, actual `int`".
#pragma once

#include <string>
#include <string_view>

#include "lib/starlark/ast.hpp"
#include "lib/starlark/thread.hpp"

namespace starlark {

struct TypeSpec {
  enum Kind : uint8_t { kNone, kBool, kInt, kFloat, kString, kList, kDict, kTuple, kUnion };
  Kind kind;
  bool parameterized = false;  // list[T], dict[K, V], tuple[...]
  Seq<const TypeSpec*> args;   // element types, or a union's alternatives
  std::string_view text;       // the annotation as written
};

// Compiles `e` (in `program`'s arena). On failure returns nullptr with the
// message and the span of the offending part.
const TypeSpec* compile_type(Program& program, const Source& source, const Expr* e,
                             std::string& message, Span& where);

// 1 when v has the type, 0 when not, -1 on error (step or nesting limit).
int type_matches(Thread& t, const TypeSpec& type, Value v);

}  // namespace starlark
