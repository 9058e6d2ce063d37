// The system's seven functions beside the standard ones: float arithmetic
// ("add", "subtract", "multiply", "divide", "mod"), a row-wise map over
// parallel arrays ("zip_map") and an L1 normalisation ("l1_normalize").
//
// Every number is read as a double and every number returned is a double; a
// result that is not finite becomes 0.0, and division or remainder by zero is
// null. The signature check runs before each body, so the argument readers
// below never see a value of the wrong type in practice; they still report
// one with the engine's reasons rather than trusting that.
#include <cmath>

#include "lib/jmespath/runtime.hpp"

namespace jmespath {
namespace {

template <class T>
using Result = base::Result<T, Error>;
using Args = std::span<const Value>;

Result<double> arg_as_number(CallContext& ctx, const Value& v, size_t position) {
  if (!v.is_number()) {
    return base::err(ctx.error(ErrorCode::kInvalidType, "Argument " + std::to_string(position) +
                                                            " expects type number, given " +
                                                            std::string(type_name(v))));
  }
  return v.number_as_f64();
}

Result<double> number_arg(CallContext& ctx, Args args, size_t position) {
  if (position >= args.size()) {
    return base::err(ctx.error(ErrorCode::kInvalidArity,
                               "Not enough arguments: expected " + std::to_string(position + 1) +
                                   ", found " + std::to_string(args.size())));
  }
  return arg_as_number(ctx, args[position], position);
}

Result<std::vector<double>> number_array_arg(CallContext& ctx, Args args, size_t position) {
  if (position >= args.size()) {
    return base::err(ctx.error(ErrorCode::kInvalidArity,
                               "Not enough arguments: expected " + std::to_string(position + 1) +
                                   ", found " + std::to_string(args.size())));
  }
  const Value& v = args[position];
  if (!v.is_array()) {
    return base::err(ctx.error(ErrorCode::kInvalidType, "Argument " + std::to_string(position) +
                                                            " expects type array, given " +
                                                            std::string(type_name(v))));
  }
  std::vector<double> out;
  out.reserve(v.as_array().size());
  for (const Value& e : v.as_array()) {
    QUORUM_TRY(double d, arg_as_number(ctx, e, position));
    out.push_back(d);
  }
  return out;
}

Value finite_or_zero(double d) { return Value::f64(std::isfinite(d) ? d : 0.0); }

template <class Op>
Result<Value> binary(CallContext& ctx, Args args, Op op) {
  QUORUM_TRY(double a, number_arg(ctx, args, 0));
  QUORUM_TRY(double b, number_arg(ctx, args, 1));
  return op(a, b);
}

Result<Value> fn_add(CallContext& ctx, Args args) {
  return binary(ctx, args, [](double a, double b) { return finite_or_zero(a + b); });
}

Result<Value> fn_subtract(CallContext& ctx, Args args) {
  return binary(ctx, args, [](double a, double b) { return finite_or_zero(a - b); });
}

Result<Value> fn_multiply(CallContext& ctx, Args args) {
  return binary(ctx, args, [](double a, double b) { return finite_or_zero(a * b); });
}

Result<Value> fn_divide(CallContext& ctx, Args args) {
  return binary(ctx, args,
                [](double a, double b) { return b == 0.0 ? Value() : finite_or_zero(a / b); });
}

// fmod reduces a by b a few bits of their exponents' difference at a time:
// about 0.6 ns a bit (measured: 6 ns at an equal exponent, 320 ns at 512
// bits apart), so up to a microsecond or more for the extremes. One item (a
// step's time, about 10 ns) stands for 16 bits.
uint64_t remainder_items(double a, double b) {
  if (!std::isfinite(a) || !std::isfinite(b) || a == 0.0 || b == 0.0) return 0;
  int apart = std::ilogb(a) - std::ilogb(b);
  return apart > 0 ? static_cast<uint64_t>(apart) / 16 : 0;
}

Result<Value> fn_mod(CallContext& ctx, Args args) {
  QUORUM_TRY(double a, number_arg(ctx, args, 0));
  QUORUM_TRY(double b, number_arg(ctx, args, 1));
  if (b == 0.0) return Value();
  QUORUM_CHECK(ctx.charge_items(remainder_items(a, b)));
  return finite_or_zero(std::fmod(a, b));
}

Result<Value> fn_zip_map(CallContext& ctx, Args args) {
  const Value& ref = args[0];
  const Array& columns = args[1].as_array();
  size_t rows = 0;
  for (const Value& c : columns) rows = std::max(rows, c.as_array().size());
  Array out;
  out.reserve(rows);
  for (size_t r = 0; r < rows; ++r) {
    // Each row reads every column, however short.
    QUORUM_CHECK(ctx.charge_items(columns.size()));
    Array row;
    row.reserve(columns.size());
    for (const Value& c : columns) {
      const Array& col = c.as_array();
      row.push_back(r < col.size() ? col[r] : Value());
    }
    QUORUM_TRY(Value row_value, ctx.make_array(std::move(row)));
    QUORUM_TRY(Value result, ctx.call(ref, row_value));
    out.push_back(std::move(result));
  }
  return ctx.make_array(std::move(out));
}

Result<Value> fn_l1_normalize(CallContext& ctx, Args args) {
  QUORUM_TRY(std::vector<double> x, number_array_arg(ctx, args, 0));
  // Read, summed, divided and built: a few items' work each.
  QUORUM_CHECK(ctx.charge_items(2 * x.size()));
  Array out;
  out.reserve(x.size());
  double s = 0;
  for (double v : x) s += std::fabs(v);
  if (s != 0.0) {
    for (double v : x) out.push_back(finite_or_zero(v / s));
  } else {
    for (size_t i = 0; i < x.size(); ++i)
      out.push_back(Value::f64(1.0 / static_cast<double>(x.size())));
  }
  return Value::array(std::move(out));
}

struct Row {
  std::string_view name;
  std::string_view signature;
  FunctionImpl impl;
};

constexpr Row kCustomFunctions[] = {
    {"add", "number, number", fn_add},
    {"subtract", "number, number", fn_subtract},
    {"multiply", "number, number", fn_multiply},
    {"divide", "number, number", fn_divide},
    {"mod", "number, number", fn_mod},
    {"zip_map", "expref, array[array]", fn_zip_map},
    {"l1_normalize", "array[number]", fn_l1_normalize},
};

}  // namespace

void register_custom_functions(Runtime& runtime) {
  for (const Row& row : kCustomFunctions)
    runtime.register_function(row.name, row.signature, row.impl);
}

}  // namespace jmespath
