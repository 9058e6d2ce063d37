// The steps that the four alpha function checks share: the opening checks
// of a definition (description, input schema, tasks), the conversion of the
// stored children into the functions a branch's tasks call, the walk over
// the example inputs, and the fixed-value rule over per-task records.
//
// The checks run on the ordinary function that an alpha function translates
// into; every message is the check's own coded text (check_result.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "lib/base/function_ref.hpp"
#include "lib/rand/chacha.hpp"
#include "lib/record/record.hpp"
#include "src/functions/check/check_result.hpp"
#include "src/functions/check/compile_and_validate.hpp"
#include "src/functions/expression/input_schema.hpp"
#include "src/functions/expression/input_value.hpp"
#include "src/functions/full_function.hpp"
#include "src/functions/task.hpp"

namespace functions::alpha_scalar::check::common {

using functions::check::CheckResult;
using functions::check::compile_and_validate::Children;

// The stored definitions a branch function's tasks may call, by the key text
// of their locator, as read from the caller.
using ChildDefinitions = record::Map<full_function::FullRemoteFunction>;

// The description must hold something besides Unicode white space (QD01) and
// be at most 350 bytes (QD02); then the schema must yield at least 2
// distinct example inputs (QI01, or QI02 past the limits of generation);
// then there must be a task (`no_task`, the check's own message). Gives the
// number of example inputs to draw.
CheckResult<uint64_t> check_opening(std::string_view description,
                                    const expression::input_schema::InputSchema& schema,
                                    size_t task_count, std::string_view no_task);

// Each definition by the same key, alpha ones translated; the given map is
// left as it is.
Children convert_children(const ChildDefinitions& children);

// The entry's task when it compiled to one task (not skipped, not mapped),
// and its vector completion when it is one; else null.
const functions::task::Task* single_task(const std::optional<functions::task::CompiledTask>& entry);
const functions::task::VectorCompletionTask* single_completion(
    const std::optional<functions::task::CompiledTask>& entry);

// The example inputs of `schema`: one 64-bit draw from `g` seeds their
// generator, at most `count` are drawn, and each is handed in order with its
// label (its compact JSON) to `per_input`, whose first failure ends the walk.
// Gives the number of inputs that passed.
CheckResult<uint64_t> for_each_example(
    const expression::input_schema::InputSchema& schema, uint64_t count, rng::ChaCha12Rng& g,
    base::FunctionRef<CheckResult<>(std::string_view, const expression::input_value::InputValue&)>
        per_input);

// What the fixed-value rule knows of one task.
struct FixedValues {
  std::unordered_set<std::string> texts;
  bool skipped = false;
};

// The position of the first task that was never skipped and produced at
// most one distinct text over all example inputs.
std::optional<size_t> first_fixed_task(const std::vector<FixedValues>& tasks);

// Fails with `message`, its "{}" the position, when some task breaks the
// fixed-value rule.
CheckResult<> check_fixed_values(const std::vector<FixedValues>& tasks, std::string_view message);

// The closing step of the branch checks: each placeholder task of the
// translated function must pass the field check of its kind, run with the
// check's seed; a failure is embedded whole, after the task's position, in
// the message `scalar_code` or `vector_code` opens.
CheckResult<> check_placeholders(const std::vector<functions::task::TaskExpression>& tasks,
                                 std::optional<uint64_t> seed, std::string_view scalar_code,
                                 std::string_view vector_code);

// The distribution keys already checked: (task position, length).
using DistributionKeys = std::set<std::pair<uint64_t, uint64_t>>;

inline std::string num(uint64_t n) { return std::to_string(n); }

}  // namespace functions::alpha_scalar::check::common
