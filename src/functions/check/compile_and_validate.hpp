// The per-input compilation checks: compile a function's tasks for one
// example input the way the service would, check each compiled task (its
// input against the schema of what it calls, its messages and responses as
// content-part arrays), and judge each task's output expression on random
// raw results.
//
// Children: the functions that a branch function's tasks call, keyed by the
// key text of their locator; absent (nullptr) for leaf functions, and then
// no child is looked up. Only read.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "lib/decimal/decimal.hpp"
#include "lib/rand/thread_rng.hpp"
#include "src/functions/check/check_result.hpp"
#include "src/functions/expression/input_value.hpp"
#include "src/functions/function.hpp"
#include "src/functions/task.hpp"
#include "src/remote/remote_path.hpp"

namespace functions::check::compile_and_validate {

using Children = std::unordered_map<std::string, function::RemoteFunction>;

// What raw result a compiled entry produces, found before the trials.
struct OutputShape {
  enum class Kind : uint8_t {
    kScalar,   // one score
    kVector,   // `lengths[0]` scores
    kScalars,  // one score per instance of a mapped task: `lengths[0]` of them
    kVectors,  // one vector per instance, of `lengths[k]` scores each
  };
  Kind kind;
  std::vector<uint64_t> lengths;
};

// The function's output length for a vector function (CV02), its tasks
// compiled for `input` (CV03, CV42 when every entry is skipped), then each
// entry in order: every task checked by validate_compiled_task, and the
// entry's output expression by validate_output_expression (shared by the
// entries of this input). A mapped task
// without instances is passed over. Gives the compiled task list.
CheckResult<function::CompiledTasks> compile_and_validate_one_input(
    std::string_view label, const function::RemoteFunction& function,
    const expression::input_value::InputValue& input, const Children* children);

// The checks of one compiled task, by kind: a function task's input against
// its child's schema (CV06-CV09, only with children), a vector completion's
// messages and responses (CV27-CV29, CV37-CV41), a placeholder's input
// against its own schema (CV04, CV05). `instance` is the position within a
// mapped task.
CheckResult<> validate_compiled_task(std::string_view label, uint64_t position,
                                     std::optional<uint64_t> instance, const task::Task& task,
                                     const Children* children);

// The compact JSON of a function or placeholder task's compiled input; the
// empty text for a vector completion task.
std::string extract_task_input(const task::Task& task);

// The randomised check of an entry's output expression: 100 trials with
// random raw results of the entry's shape (the calling thread's generator),
// each output judged against the parent (a scalar in [-0.01, 1.01] for a
// scalar parent, a vector of `parent_length` summing to [0.99, 1.01] for a
// vector parent) and never repeated. An entry whose shape is unknown (a
// vector function task without children) passes without trials. An entry
// whose output expression is a "$special" passes without trials when one
// with the same expression, shape and parent length passed in `shared`.
struct PassedTrials {
  // (special, shape kind, shape lengths, parent length) of each entry that
  // passed.
  std::set<std::tuple<uint8_t, uint8_t, std::vector<uint64_t>, std::optional<uint64_t>>> keys;
};
CheckResult<> validate_output_expression(std::string_view label, uint64_t position,
                                         const expression::input_value::InputValue& input,
                                         const task::CompiledTask& entry,
                                         std::optional<uint64_t> parent_length,
                                         const Children* children, PassedTrials& shared);

// The output length of the child a vector function task calls, evaluated on
// the task's compiled input: absent without children; CV24 when the child is
// missing, CV25 when it is a scalar function, CV26 when its expression fails.
CheckResult<std::optional<uint64_t>> resolve_vector_function_output_length(
    const remote::RemotePath& path, const expression::input_value::InputValue& input,
    const Children* children, std::string_view task_label);

// n scores uniform in [0.01, 1.0), divided by their sum, as decimals.
std::vector<decimal::Decimal> random_scores(uint64_t n, rng::ThreadRng& g);

}  // namespace functions::check::compile_and_validate
