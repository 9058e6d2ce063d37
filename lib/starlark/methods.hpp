// The method tables of the built-in types, each sorted by name.
#pragma once

#include <span>

#include "lib/starlark/library.hpp"

namespace starlark {

std::span<const BuiltinRow> string_methods();
std::span<const BuiltinRow> list_methods();
std::span<const BuiltinRow> dict_methods();

}  // namespace starlark
