// The steps that the two alpha vector function checks add to those of the
// scalar ones (alpha_scalar/check/common.hpp): the split and merge step run
// on every example input, and the per-position records of a task's
// responses or mapped inputs with the two rules that judge them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "lib/rand/chacha.hpp"
#include "src/functions/alpha_scalar/check/common.hpp"
#include "src/functions/check/check_result.hpp"
#include "src/functions/check/check_vector_fields.hpp"
#include "src/functions/check/compile_and_validate.hpp"
#include "src/functions/expression/input_value.hpp"
#include "src/functions/function.hpp"

namespace functions::alpha_vector::check::common {

using functions::check::CheckResult;

// The texts a task held at each of its positions (responses of a leaf task,
// instance inputs of a mapped branch task) over all example inputs.
struct PositionalValues {
  struct Seen {
    uint64_t times = 0;
    std::unordered_set<std::string> texts;
  };
  // Ordered, so that the first failing position is the lowest one.
  std::map<uint64_t, Seen> positions;
  bool varied = false;  // two positions differed for some input
  bool mapped = false;  // compiled to a list of instances for some input

  // Records the texts of one input's positions in order.
  void record(std::vector<std::string> texts);
};

// The first (task, position) that was seen at least twice and always held
// the same text, in a task never skipped.
std::optional<std::pair<size_t, uint64_t>> first_fixed_position(
    const std::vector<alpha_scalar::check::common::FixedValues>& fixed,
    const std::vector<PositionalValues>& positional);

// The first task, among those whose flag `mapped` is set when `mapped_only`,
// that was never skipped and whose positions never differed.
std::optional<size_t> first_unvaried_task(
    const std::vector<alpha_scalar::check::common::FixedValues>& fixed,
    const std::vector<PositionalValues>& positional, bool mapped_only);

// The positional rule, failing with `fixed_message` (task position, then
// position), then the varied rule, failing with `unvaried_message` (task
// position).
CheckResult<> check_positions(const std::vector<alpha_scalar::check::common::FixedValues>& fixed,
                              const std::vector<PositionalValues>& positional, bool mapped_only,
                              std::string_view fixed_message, std::string_view unvaried_message);

// The codes of the split and merge step: split failed, split absent, merge
// failed, merge absent.
struct SplitMergeCodes {
  std::string_view split_failed, split_absent, merge_failed, merge_absent;
};

// The translated vector function's three expressions, run alone: each
// compile works on a copy that carries no schema and no tasks.
class VectorExpressions {
 public:
  explicit VectorExpressions(const functions::function::RemoteFunction::Vector& f);

  // The output length for `input`; 0 when it fails or gives nothing.
  uint64_t output_length_or_zero(const functions::expression::input_value::InputValue& input) const;

  // The input's splits merged back in three random subsets (drawn from `g`
  // when there are 2 or more splits), each merged value compiled again as
  // an example input of `f` with `children`.
  CheckResult<> check_split_merge(std::string_view label,
                                  const functions::expression::input_value::InputValue& input,
                                  rng::ChaCha12Rng& g, const functions::function::RemoteFunction& f,
                                  const functions::check::compile_and_validate::Children* children,
                                  const SplitMergeCodes& codes) const;

 private:
  functions::function::Function lean_;
};

// The fields record of the vector field check for the translated function.
functions::check::check_vector_fields::VectorFieldsValidation fields_of(
    const functions::function::RemoteFunction::Vector& f);

}  // namespace functions::alpha_vector::check::common
