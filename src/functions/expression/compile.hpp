// Evaluating embedded expressions against the expression context, and
// compiling slots.
//
// An expression yields OneOrMany<T> by its kind: a "$jmespath" text is parsed
// (once per context cache) and searched over the context's document, and the
// result read straight from the engine's value by the one-or-many rule
// (read_one_or_many); a "$starlark" program is run by the
// Starlark bridge for T; a "$special" name is answered by FromSpecial<T>.
// compile_one then insists on exactly one value.
//
// A result type T needs: a record reader (for JMESPath results, read with
// buffered content's strict rules), a Starlark conversion
// (starlark::FromStarlark<T>), and optionally FromSpecial<T>.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "lib/jmespath/value.hpp"
#include "lib/record/record.hpp"
#include "src/functions/expression/context_cache.hpp"
#include "src/functions/expression/error.hpp"
#include "src/functions/expression/expression.hpp"
#include "src/functions/expression/jmespath_source.hpp"
#include "src/functions/expression/params.hpp"
#include "src/functions/expression/starlark/eval.hpp"

namespace functions::expression::expression {

using error::ExpressionError;
using params::Params;

// The answer of a result type to a "$special" name. Types without an answer
// refuse every name; the types that answer specialise this.
template <class T, class = void>
struct FromSpecial {
  static error::Result<T> from_special(special::Special, const Params&) {
    return base::err(ExpressionError::unsupported_special());
  }
};

// The unsigned count answers "input_items_output_length": the length of the
// input's "items" array.
template <>
struct FromSpecial<uint64_t> {
  static error::Result<uint64_t> from_special(special::Special s, const Params& params);
};

template <>
struct FromSpecial<params::TaskOutputOwned> {
  static error::Result<params::TaskOutputOwned> from_special(special::Special s,
                                                             const Params& params) {
    return params::task_output_from_special(s, params);
  }
};

// Parses `text` with the shared runtime and searches the context document.
error::Result<jmespath::Value> search_jmespath(std::string_view text, const Params& params);

// The deepest value an expression's result is read into a record as: the
// depth the module reads Python values to, so that whatever it writes back
// to Python it would read again. A deeper value fails with
// jmespath_source::kTooDeep, and so does one the thread's stack is too short
// to read.
inline constexpr uint32_t kMaxResultDepth = 128;

// The failure of a result too deep to read.
ExpressionError result_too_deep();

// The text of every failed one-or-many reading.
inline constexpr std::string_view kOneOrManyMismatch =
    "data did not match any variant of untagged enum OneOrMany";

// Reads a JMESPath result: null is no value; a value T accepts whole is one
// value; otherwise an array whose items are null or accepted by T gives its
// non-null items (one item counting as one value).
template <class T>
error::Result<OneOrMany<T>> read_one_or_many(const jmespath::Value& result) {
  using jmespath_source::JmespathSource;
  using jmespath_source::reads_as_none;
  if (reads_as_none(result)) return OneOrMany<T>::many({});
  // Set by a read that stopped for depth: its failure then says so.
  bool too_deep = false;
  auto read = [&](const jmespath::Value& v) -> record::Result<T> {
    if (v.depth() > kMaxResultDepth) {
      too_deep = true;
      return record::fail(std::string(jmespath_source::kTooDeep));
    }
    JmespathSource source(v, too_deep);
    return record::Traits<T>::read(source);
  };
  if (auto r = read(result); r.ok()) return OneOrMany<T>::one(std::move(r).value());
  if (result.is_array()) {
    std::vector<T> items;
    bool all_read = true;
    for (const jmespath::Value& item : result.as_array()) {
      if (reads_as_none(item)) continue;
      auto r = read(item);
      if (!r.ok()) {
        all_read = false;
        break;
      }
      items.push_back(std::move(r).value());
    }
    if (all_read) {
      if (items.size() == 1) return OneOrMany<T>::one(std::move(items[0]));
      return OneOrMany<T>::many(std::move(items));
    }
  }
  if (too_deep) return base::err(result_too_deep());
  return base::err(ExpressionError::result_read(std::string(kOneOrManyMismatch)));
}

// `evaluate()`, the evaluation of the expression of `kind` and `text` read
// into T, through the values the context's cache remembers, if it has one.
template <class T, class Evaluate>
error::Result<T> remembered(const Params& params, Expression::Kind kind, std::string_view text,
                            Evaluate&& evaluate) {
  if (!params.cache) return evaluate();
  return params.cache->remembered<T>(params, static_cast<char>(kind), text, evaluate);
}

template <class T>
error::Result<OneOrMany<T>> compile_one_or_many(const Expression& e, const Params& params) {
  switch (e.kind()) {
    case Expression::kJmespath: {
      const std::string& text = std::get<Expression::kJmespath>(e.value);
      return remembered<OneOrMany<T>>(params, Expression::kJmespath, text,
                                      [&]() -> error::Result<OneOrMany<T>> {
                                        auto found = search_jmespath(text, params);
                                        if (!found.ok()) return base::err(std::move(found).error());
                                        return read_one_or_many<T>(found.value());
                                      });
    }
    case Expression::kStarlark: {
      const std::string& text = std::get<Expression::kStarlark>(e.value);
      return remembered<OneOrMany<T>>(params, Expression::kStarlark, text,
                                      [&] { return starlark::with_eval_result<T>(text, params); });
    }
    case Expression::kSpecial: {
      auto v = FromSpecial<T>::from_special(std::get<Expression::kSpecial>(e.value), params);
      if (!v.ok()) return base::err(std::move(v).error());
      return OneOrMany<T>::one(std::move(v).value());
    }
  }
  QUORUM_FAULT("unknown expression kind");
}

template <class T>
error::Result<T> one_value(error::Result<OneOrMany<T>> r) {
  if (!r.ok()) return base::err(std::move(r).error());
  if (!r.value().is_one()) return base::err(ExpressionError::expected_one_value());
  return std::move(r.value().one());
}

template <class T>
error::Result<T> compile_one(const Expression& e, const Params& params) {
  return one_value<T>(compile_one_or_many<T>(e, params));
}

// Slots: a literal is moved out unchanged; an expression is evaluated.
template <class T>
error::Result<OneOrMany<T>> compile_one_or_many(WithExpression<T> slot, const Params& params) {
  if (!slot.is_expression()) return OneOrMany<T>::one(std::move(std::get<1>(slot.value)));
  return compile_one_or_many<T>(std::get<0>(slot.value), params);
}

template <class T>
error::Result<T> compile_one(WithExpression<T> slot, const Params& params) {
  if (!slot.is_expression()) return std::move(std::get<1>(slot.value));
  return compile_one<T>(std::get<0>(slot.value), params);
}

}  // namespace functions::expression::expression
