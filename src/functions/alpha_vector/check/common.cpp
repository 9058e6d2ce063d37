/*
 * Implements the steps the alpha vector checks add to the scalar ones. PositionalValues
 * accumulates, per task, how often each position was seen and which texts it held. check_positions
 * reads those records together with the scalar FixedValues skip flags, testing fixed positions
 * before unvaried tasks. VectorExpressions compiles output length, split and merge on a copy
 * without schema or tasks, and check_split_merge feeds merged subsets back through
 * compile_and_validate_one_input.
 */
#include "src/functions/alpha_vector/check/common.hpp"

#include "src/functions/check/vector_fields_support.hpp"

namespace functions::alpha_vector::check::common {

using alpha_scalar::check::common::FixedValues;
using alpha_scalar::check::common::num;
using functions::check::fail;
using functions::check::passed;
using functions::expression::input_value::InputValue;
using functions::function::Function;
using functions::function::RemoteFunction;

// varied is settled before the second loop because that loop moves the texts out. Example:
// {"a","b"} sets it, while {"a","a"} leaves it unchanged. A new position gets a zeroed Seen
// through operator[].
void PositionalValues::record(std::vector<std::string> texts) {
  for (size_t p = 0; p < texts.size(); ++p) {
    if (!varied && p > 0 && texts[p] != texts[0]) varied = true;
  }
  for (size_t p = 0; p < texts.size(); ++p) {
    Seen& seen = positions[p];
    ++seen.times;
    seen.texts.insert(std::move(texts[p]));
  }
}

std::optional<std::pair<size_t, uint64_t>> first_fixed_position(
    const std::vector<FixedValues>& fixed, const std::vector<PositionalValues>& positional) {
  for (size_t i = 0; i < positional.size(); ++i) {
    // A skipped task adds one sighting and one distinct text, so it never fails. Example: times 2
    // and texts 1 without skipping gives 2 >= 2 and 1 < 2, a failure; with skipping, texts becomes
    // 2, which is not below 2. fixed is indexed like positional and must be at least as long.
    const uint64_t skipped = fixed[i].skipped ? 1 : 0;
    for (const auto& [p, seen] : positional[i].positions) {
      if (seen.times + skipped >= 2 && seen.texts.size() + skipped < 2) return std::pair{i, p};
    }
  }
  return std::nullopt;
}

std::optional<size_t> first_unvaried_task(const std::vector<FixedValues>& fixed,
                                          const std::vector<PositionalValues>& positional,
                                          bool mapped_only) {
  for (size_t i = 0; i < positional.size(); ++i) {
    if (mapped_only && !positional[i].mapped) continue;
    // A task never recorded keeps varied false, so it is reported here unless it was skipped or
    // mapped_only filters it out.
    if (!positional[i].varied && !fixed[i].skipped) return i;
  }
  return std::nullopt;
}

CheckResult<> check_positions(const std::vector<FixedValues>& fixed,
                              const std::vector<PositionalValues>& positional, bool mapped_only,
                              std::string_view fixed_message, std::string_view unvaried_message) {
  if (auto at = first_fixed_position(fixed, positional)) {
    return fail(fixed_message, {num(at->first), num(at->second)});
  }
  if (auto task = first_unvaried_task(fixed, positional, mapped_only)) {
    return fail(unvaried_message, {num(*task)});
  }
  return passed();
}

// Only output_length, input_split and input_merge are carried over. The description is empty, the
// schema is an empty any-of and there are no tasks, so these expressions compile regardless of the
// function's own schema or tasks.
VectorExpressions::VectorExpressions(const RemoteFunction::Vector& f)
    : lean_{RemoteFunction{RemoteFunction::Vector{
          .description = {},
          .input_schema = {functions::expression::input_schema::AnyOfInputSchema{}},
          .tasks = {},
          .output_length = f.output_length,
          .input_split = f.input_split,
          .input_merge = f.input_merge}}} {}

uint64_t VectorExpressions::output_length_or_zero(const InputValue& input) const {
  auto n = Function(lean_).compile_output_length(input);
  // Both a failed compile and an absent length give 0 instead of a failure.
  return n.ok() && n.value() ? *n.value() : 0;
}

CheckResult<> VectorExpressions::check_split_merge(
    std::string_view label, const InputValue& input, rng::ChaCha12Rng& g, const RemoteFunction& f,
    const functions::check::compile_and_validate::Children* children,
    const SplitMergeCodes& codes) const {
  namespace vf = functions::check::check_vector_fields;
  auto split = Function(lean_).compile_input_split(input);
  if (!split.ok()) {
    return fail("{}: Merged input validation, input {}: input_split failed: {}",
                {codes.split_failed, label, split.error().display()});
  }
  if (!split.value()) {
    return fail("{}: Merged input validation, input {}: input_split returned None",
                {codes.split_absent, label});
  }
  const std::vector<InputValue>& splits = *split.value();
  // Each subset of split indices comes from random_subsets with a count of 3 and is merged back
  // into one input. That merged value must then pass f's full compile and validation as an example
  // input, labelled by its JSON text.
  for (const vf::Subset& subset : vf::random_subsets(splits.size(), 3, g)) {
    InputValue::Array items;
    items.reserve(subset.size());
    for (uint64_t p : subset) items.push_back(splits[p]);
    const std::string text = vf::subset_text(subset);
    auto merged = Function(lean_).compile_input_merge(InputValue{std::move(items)});
    if (!merged.ok()) {
      return fail("{}: Merged input validation, input {}, subset {}: input_merge failed: {}",
                  {codes.merge_failed, label, text, merged.error().display()});
    }
    if (!merged.value()) {
      return fail("{}: Merged input validation, input {}, subset {}: input_merge returned None",
                  {codes.merge_absent, label, text});
    }
    const InputValue& m = *merged.value();
    QUORUM_CHECK(functions::check::compile_and_validate::compile_and_validate_one_input(
        m.to_json(), f, m, children));
  }
  return passed();
}

functions::check::check_vector_fields::VectorFieldsValidation fields_of(
    const RemoteFunction::Vector& f) {
  // The schema is cloned, so the record owns it. The three expressions are copied from f.
  return {f.input_schema.clone(), f.output_length, f.input_split, f.input_merge};
}

}  // namespace functions::alpha_vector::check::common
