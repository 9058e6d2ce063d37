// Built-in functions and methods: rows {name, function, signature} and the
// one argument binder that produces every arity and keyword error.
//
// Rows are static and immutable; a Value of tag kBuiltin points at its row,
// and a bound method pairs a method row with its receiver. Each function
// starts with one bind() call that checks the arguments against its
// signature and fills one slot per parameter.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "lib/starlark/thread.hpp"
#include "lib/starlark/value.hpp"

namespace starlark {

// The arguments of one call, after *args and **kwargs were spread.
struct Args {
  std::span<const Value> positional;
  std::span<const std::string_view> names;  // of the named arguments
  std::span<const Value> named;             // same length as names
};

// A parameter list. Parameters [0, positional_only) can only be given by
// position, [keyword_only, count) only by name, the rest either way. The
// first `required` must be given. With `varargs`, surplus positional
// arguments are left to the function (Args::positional past `count`); with
// `kwargs`, unknown named arguments are too.
struct Signature {
  std::array<std::string_view, 6> names{};
  uint8_t count = 0;
  uint8_t required = 0;
  uint8_t positional_only = 0;
  uint8_t keyword_only = 0;
  bool varargs = false;
  bool kwargs = false;
};

// Positional-only parameters, the first `required` of them required.
constexpr Signature positional(uint8_t required, std::array<std::string_view, 6> names,
                               uint8_t count) {
  Signature s;
  s.names = names;
  s.count = count;
  s.required = required;
  s.positional_only = count;
  s.keyword_only = count;
  return s;
}

// `slots` holds one value per signature parameter (unbound when omitted);
// `args` is the whole argument list, for varargs and kwargs functions.
// `self` is the receiver of a method, None for a function.
using BuiltinFn = Value (*)(Thread& t, Value self, const Value* slots, const Args& args);

struct BuiltinRow {
  std::string_view name;
  BuiltinFn fn;
  Signature sig;
  std::string_view doc;
};

// Whether an optional parameter's slot was given.
inline bool given(Value v) { return !v.is_unbound(); }

// Binds `args` to the row's signature and runs the row's function.
Value call_builtin(Thread& t, const BuiltinRow& row, Value self, const Args& args);

// Argument readers with the parameter type error
// "Type of parameter `{}` doesn't match, expected `{}`, actual `{}`".
Value param_type_error(Thread& t, std::string_view param, std::string_view expected, Value got);
// An int argument that fits int64.
bool arg_int64(Thread& t, Value v, std::string_view param, int64_t& out);
bool arg_string(Thread& t, Value v, std::string_view param, std::string_view& out);
bool arg_bool(Thread& t, Value v, std::string_view param, bool& out);

// dict(pairs, **kwargs) and d.update(pairs, **kwargs): inserts a dict's
// entries or an iterable's key/value pairs (when `pairs` is given), then the
// named arguments. False with the error recorded.
bool dict_update(Thread& t, DictObj* d, Value pairs, const Args& args);

// Method rows of a built-in type, sorted by name; empty for types without.
std::span<const BuiltinRow> methods_of(Tag tag);
const BuiltinRow* find_method(Tag tag, std::string_view name);

// The standard global functions (in a fixed order).
std::span<const BuiltinRow> standard_functions();

}  // namespace starlark
