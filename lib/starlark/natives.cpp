// The system's native functions: "sum", "abs", "float" and "round".
//
// Each takes exactly one positional argument and reads numbers as floats:
// a float unchanged, an int as the nearest float (an infinity beyond the
// float range); a bool is not a number.
#include <cmath>

#include "lib/starlark/bigint.hpp"
#include "lib/starlark/globals.hpp"
#include "lib/starlark/library.hpp"
#include "lib/starlark/value_ops.hpp"

namespace starlark {
namespace {

bool read_number(Value v, double& out) {
  if (v.is_float()) {
    out = v.as_float();
    return true;
  }
  if (v.is_int()) {
    out = int_to_double(v);
    return true;
  }
  return false;
}

Value n_sum(Thread& t, Value, const Value* s, const Args&) {
  if (!s[0].is_list()) return param_type_error(t, "xs", "list", s[0]);
  const ListObj* l = s[0].as_list();
  double total = 0.0;
  for (uint32_t i = 0; i < l->size; ++i) {
    double d;
    if (!read_number(l->items[i], d)) {
      return t.fail("sum: expected number, got " + std::string(type_name(l->items[i])));
    }
    total = total + d;
  }
  // Reading each item's type and value: about half a step apiece.
  if (!t.charge_items(uint64_t{l->size} * 2)) return Value::error();
  return Value::floating(total);
}

Value n_abs(Thread& t, Value, const Value* s, const Args&) {
  double d;
  if (!read_number(s[0], d)) return param_type_error(t, "x", "int | float", s[0]);
  return Value::floating(std::fabs(d));
}

Value n_float(Thread& t, Value, const Value* s, const Args&) {
  double d;
  if (!read_number(s[0], d)) return param_type_error(t, "x", "int | float", s[0]);
  return Value::floating(d);
}

Value n_round(Thread& t, Value, const Value* s, const Args&) {
  double d;
  if (!read_number(s[0], d)) return param_type_error(t, "x", "int | float", s[0]);
  // Halves away from zero, then saturate into int64.
  double r = std::round(d);
  int64_t i;
  if (std::isnan(r)) {
    i = 0;
  } else if (r >= 9223372036854775808.0) {
    i = INT64_MAX;
  } else if (r < -9223372036854775808.0) {
    i = INT64_MIN;
  } else {
    i = static_cast<int64_t>(r);
  }
  return Value::small_int(i);
}

// ORDER NATIVES: registration order.
constexpr BuiltinRow kNatives[] = {
    {"sum", n_sum, positional(1, {"xs"}, 1), "Sum of a list of numbers. Returns 0 for empty list."},
    {"abs", n_abs, positional(1, {"x"}, 1), "Absolute value of a number."},
    {"float", n_float, positional(1, {"x"}, 1), "Convert to float."},
    {"round", n_round, positional(1, {"x"}, 1), "Round a number to the nearest integer."},
};

}  // namespace

void register_custom_functions(GlobalsBuilder& builder) {
  builder.set_doc("Register custom functions that extend Starlark's standard library.");
  for (const BuiltinRow& row : kNatives) builder.set_function(row);
}

}  // namespace starlark
