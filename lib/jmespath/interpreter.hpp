// The tree-walking evaluator of a parsed expression.
//
// One Interpreter runs one search: it holds the per-search state (step count)
// and walks the Ast recursively. Recursion is bounded by kMaxEvalDepth and by
// the thread's remaining stack (base::NativeStack), and the work by kMaxSteps: a step per node
// evaluation, plus the bulk work of comparisons, copies and function bodies in proportion to their
// size (base::WorkMeter); reaching either bound is a runtime error with code kLimit. Values built
// during the search are checked against the kMaxValue* limits of value.hpp.
//
// Requires: the Ast, the Runtime and the data outlive the Interpreter.
#pragma once

#include <cstdint>

#include "lib/base/native_stack.hpp"
#include "lib/base/result.hpp"
#include "lib/base/work_meter.hpp"
#include "lib/jmespath/ast.hpp"
#include "lib/jmespath/error.hpp"
#include "lib/jmespath/runtime.hpp"
#include "lib/jmespath/value.hpp"

namespace jmespath {

inline constexpr uint32_t kMaxEvalDepth = 512;
inline constexpr uint64_t kMaxSteps = uint64_t{1} << 25;
// The bulk work worth one step (a node evaluation takes about 10 ns): 16
// bytes read, compared or written, 4 bytes searched, one item visited. A step
// spends 10 units of the call's budget (base::CallBudget).
inline constexpr base::WorkMeter::Rates kWorkRates{4, 16, 64, 10};

class Interpreter {
 public:
  Interpreter(const Ast& ast, const Runtime& runtime) : ast_(ast), runtime_(runtime) {}
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // Searches `data` with the whole expression. Errors are runtime errors
  // without their expression text filled.
  base::Result<Value, Error> search(const Value& data);

 private:
  friend class CallContext;

  base::Result<Value, Error> eval(uint32_t index, const Value& current, uint32_t depth);
  base::Result<Value, Error> call(const Node& node, const Value& current, uint32_t depth);
  base::Result<Value, Error> slice(const Node& node, const Value& current);
  // Wraps a built value, refusing it beyond the value limits.
  base::Result<Value, Error> checked(Value v, uint32_t offset) const;
  // The step-limit error at `offset` unless `within`; the call budget's
  // error when that was the limit passed.
  base::Result<base::Unit, Error> charged(bool within, uint32_t offset) const;

  const Ast& ast_;
  const Runtime& runtime_;
  base::WorkMeter meter_{kMaxSteps, kWorkRates};
  uintptr_t stack_floor_ = base::NativeStack::floor();
};

// The error of a value that nests deeper than a walk over it can go.
Error too_deep(uint32_t offset);

// Fails when `v` is beyond the kMaxValue* limits; nullopt when it is within.
std::optional<Error> check_value_limits(const Value& v, uint32_t offset);

}  // namespace jmespath
