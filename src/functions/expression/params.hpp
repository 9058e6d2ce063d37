// The expression context (Params) and task outputs.
//
// Params holds the names every embedded expression sees: `input` (borrowed
// from the compiling operation for the context's lifetime), `output` (a task
// output, only while a task's output expression is evaluated), `map` (the
// index of a mapped task's copy) and five names the system never fills. The
// same names are the keys of the JMESPath document and the Starlark globals.
//
// TaskOutputOwned is a task's output: one decimal, a list of decimals, a list
// of decimal lists, or {"error": any JSON value}; read untagged in that order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "lib/decimal/decimal.hpp"
#include "lib/json/value.hpp"
#include "lib/record/record.hpp"
#include "src/decimal_readers.hpp"
#include "src/functions/expression/error.hpp"
#include "src/functions/expression/special.hpp"

namespace functions::expression::input_value {
struct InputValue;
}
namespace functions::expression::context_cache {
class ContextCache;
}

namespace functions::expression::params {

struct TaskOutputError {
  json::Value error;
  static constexpr std::string_view record_name = "TaskOutputError";
  static constexpr auto fields = record::fields(record::field<&TaskOutputError::error>("error"));
  friend bool operator==(const TaskOutputError&, const TaskOutputError&) = default;
};

struct TaskOutputOwned {
  // ORDER TASK_OUTPUT
  enum Kind : size_t { kScalar = 0, kVector = 1, kVectors = 2, kErr = 3 };
  std::variant<decimal::Decimal, decimal_readers::DecimalVec, decimal_readers::DecimalVecVec,
               TaskOutputError>
      value;
  static constexpr auto union_form = record::untagged<4>("TaskOutputOwned");

  Kind kind() const { return static_cast<Kind>(value.index()); }
  friend bool operator==(const TaskOutputOwned&, const TaskOutputOwned&) = default;
};

// The decimals an output holds: 1 for a scalar (and an error), the items of
// a vector, the items of all vectors of a list.
uint64_t decimal_count(const TaskOutputOwned& output);

// A task output owned by the context or borrowed from its caller.
class TaskOutput {
 public:
  explicit TaskOutput(TaskOutputOwned owned) : v_(std::move(owned)) {}
  // Requires: `borrowed` outlives this TaskOutput.
  static TaskOutput borrow(const TaskOutputOwned& borrowed) { return TaskOutput(&borrowed); }
  const TaskOutputOwned& get() const {
    return v_.index() == 0 ? std::get<0>(v_) : *std::get<1>(v_);
  }

 private:
  explicit TaskOutput(const TaskOutputOwned* p) : v_(p) {}
  std::variant<TaskOutputOwned, const TaskOutputOwned*> v_;
};

struct Params {
  // Requires: `input` outlives the context.
  explicit Params(const input_value::InputValue& in) : input(&in) {}

  const input_value::InputValue* input;
  std::optional<TaskOutput> output;
  std::optional<uint64_t> map;
  std::optional<uint64_t> tasks_min;
  std::optional<uint64_t> tasks_max;
  std::optional<uint64_t> depth;
  std::optional<std::string> name;
  std::optional<std::string> spec;

  // What the evaluations of one operation share; null builds everything for
  // each evaluation. Requires: outlives the context.
  context_cache::ContextCache* cache = nullptr;
};

// Each value divided by the sum of absolute values; n copies of 1/n when that
// sum is zero. Fails only when the decimal range is left.
decimal::Result<decimal_readers::DecimalVec> l1_normalize(const decimal_readers::DecimalVec& v);
// The sum of v[i] * i/(n-1); 0 for no value, the value itself for one.
decimal::Result<decimal::Decimal> weighted_sum(const decimal_readers::DecimalVec& v);

// The answer of TaskOutputOwned to "output", "task_output_l1_normalized" and
// "task_output_weighted_sum".
error::Result<TaskOutputOwned> task_output_from_special(special::Special s, const Params& params);

}  // namespace functions::expression::params
