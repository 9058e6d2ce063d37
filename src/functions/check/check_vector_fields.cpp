/*
 * Checks a vector function's output_length, input_split and input_merge expressions on example
 * inputs drawn from its schema. Each input must have a length of at least 2, split into exactly
 * that many inputs of length 1, merge back into an equal input of the same length, and merge
 * selected subsets of its splits into inputs whose length is the subset size and which satisfy the
 * schema. One generator from the check seed seeds the example generator and then picks the
 * subsets. The first failure ends the check with its coded message.
 */
#include "src/functions/check/check_vector_fields.hpp"

#include <string>
#include <vector>

#include "src/functions/check/check_generator.hpp"
#include "src/functions/check/example_count.hpp"
#include "src/functions/check/example_inputs.hpp"

namespace functions::check::check_vector_fields {

using expression::input_value::InputValue;
using function::Function;
using function::RemoteFunction;

namespace {

// The function the compile steps run on. Each step consumes a fresh copy.
// The copies carry no input schema: the compile operations never read it,
// and copying a large schema once per step would cost more than the step.
class WorkingFunction {
 public:
  explicit WorkingFunction(const VectorFieldsValidation& fields)
      : lean_{RemoteFunction{
            RemoteFunction::Vector{.description = {},
                                   .input_schema = {expression::input_schema::AnyOfInputSchema{}},
                                   .tasks = {},
                                   .output_length = fields.output_length,
                                   .input_split = fields.input_split,
                                   .input_merge = fields.input_merge}}} {}

  function::Compiled<std::optional<uint64_t>> output_length(const InputValue& input) const {
    return Function(lean_).compile_output_length(input);
  }
  function::Compiled<std::optional<std::vector<InputValue>>> split(const InputValue& input) const {
    return Function(lean_).compile_input_split(input);
  }
  function::Compiled<std::optional<InputValue>> merge(const InputValue& input) const {
    return Function(lean_).compile_input_merge(input);
  }

 private:
  Function lean_;
};

std::string num(uint64_t n) { return std::to_string(n); }

InputValue array_of(const std::vector<InputValue>& splits, const Subset* positions) {
  InputValue::Array items;
  if (positions) {
    items.reserve(positions->size());
    // Positions index splits and must be below splits.size(); their order sets the order of the
    // merged array.
    for (uint64_t p : *positions) items.push_back(splits[p]);
  } else {
    // With no subset every split is copied in order, giving the full list the whole-input merge
    // needs.
    items = splits;
  }
  return InputValue{std::move(items)};
}

// The merge and output-length checks of one subset of the splits.
CheckResult<> check_subset(const VectorFieldsValidation& fields, const WorkingFunction& f,
                           std::string_view label, const std::vector<InputValue>& splits,
                           const Subset& subset) {
  const std::string text = subset_text(subset);
  // The merged subset must report exactly subset.size() items and satisfy the schema.
  auto merged = f.merge(array_of(splits, &subset));
  if (!merged.ok()) {
    return fail("VF16: Input {}: input_merge failed for subset {}: {}",
                {label, text, merged.error().display()});
  }
  if (!merged.value())
    return fail("VF17: Input {}: input_merge returned None for subset {}", {label, text});
  const InputValue& value = *merged.value();
  auto length = f.output_length(value);
  if (!length.ok()) {
    return fail("VF18: Input {}: output_length failed for merged subset {}: {}",
                {label, text, length.error().display()});
  }
  if (!length.value()) {
    return fail("VF19: Input {}: output_length returned None for merged subset {}", {label, text});
  }
  if (*length.value() != subset.size()) {
    return fail("VF20: Input {}: merged subset {} output_length is {}, expected {}",
                {label, text, num(*length.value()), num(subset.size())});
  }
  // Validation against the schema happens for merged subsets only; the full merge is instead
  // compared with the original input.
  auto valid = validate_input_against_schema(value, fields.input_schema, "root");
  if (!valid.ok()) {
    return fail("VF21: Input {}: merged subset {} violates input_schema: {}",
                {label, text, valid.error().message});
  }
  return passed();
}

}  // namespace

// Unlike the working copy, this keeps a clone of the full input schema.
RemoteFunction VectorFieldsValidation::to_function() const {
  return RemoteFunction{RemoteFunction::Vector{.description = {},
                                               .input_schema = input_schema.clone(),
                                               .tasks = {},
                                               .output_length = output_length,
                                               .input_split = input_split,
                                               .input_merge = input_merge}};
}

CheckResult<> check_vector_fields_for_input(const VectorFieldsValidation& fields,
                                            std::string_view label, const InputValue& input,
                                            rng::ChaCha12Rng& g) {
  const WorkingFunction f(fields);

  // The length comes first, since every later step is measured against n.
  auto length = f.output_length(input);
  if (!length.ok()) {
    return fail("VF01: Input {}: output_length compilation failed: {}",
                {label, length.error().display()});
  }
  if (!length.value()) {
    return fail("VF02: Input {}: output_length returned None (not a vector function?)", {label});
  }
  const uint64_t n = *length.value();
  // A length of 0 or 1 fails, as there must be at least two items to split.
  if (n < 2) {
    return fail(
        "VF03: Input {}: output_length must be > 1 for vector functions, got {}. Try setting "
        "`minItems` to 2 in the `input_schema`.",
        {label, num(n)});
  }

  auto split = f.split(input);
  if (!split.ok()) {
    return fail("VF04: Input {}: input_split compilation failed: {}",
                {label, split.error().display()});
  }
  if (!split.value()) return fail("VF05: Input {}: input_split returned None", {label});
  const std::vector<InputValue>& splits = *split.value();
  // Example: an input reporting 3 items must split into exactly 3 inputs, each of which must then
  // report length 1.
  if (splits.size() != n) {
    return fail("VF06: Input {}: input_split produced {} elements but output_length is {}",
                {label, num(splits.size()), num(n)});
  }

  for (size_t i = 0; i < splits.size(); ++i) {
    auto one = f.output_length(splits[i]);
    if (!one.ok()) {
      return fail("VF07: Input {}: output_length failed for split [{}]: {}",
                  {label, num(i), one.error().display()});
    }
    if (!one.value()) {
      return fail("VF08: Input {}: output_length returned None for split [{}]", {label, num(i)});
    }
    if (*one.value() != 1) {
      return fail("VF09: Input {}: split [{}] output_length must be 1, got {}.\n\nSplit: {}",
                  {label, num(i), num(*one.value()), splits[i].to_json()});
    }
  }

  // Merging all splits must give back an input equal to the original by inputs_equal, and its
  // length must again be n.
  auto merged = f.merge(array_of(splits, nullptr));
  if (!merged.ok()) {
    return fail("VF10: Input {}: input_merge compilation failed: {}",
                {label, merged.error().display()});
  }
  if (!merged.value()) return fail("VF11: Input {}: input_merge returned None", {label});
  if (!inputs_equal(*merged.value(), input)) {
    return fail(
        "VF12: Input {}: merged input does not match original.\n\nOriginal: {}\n\nMerged: {}",
        {label, input.to_json(), merged.value()->to_json()});
  }
  auto merged_length = f.output_length(*merged.value());
  if (!merged_length.ok()) {
    return fail("VF13: Input {}: output_length failed for merged input: {}",
                {label, merged_length.error().display()});
  }
  if (!merged_length.value()) {
    return fail("VF14: Input {}: output_length returned None for merged input", {label});
  }
  if (*merged_length.value() != n) {
    return fail("VF15: Input {}: merged output_length ({}) != original output_length ({})",
                {label, num(*merged_length.value()), num(n)});
  }

  // random_subsets draws from g; after the example seed, g is used only for subsets, so with a
  // seed they are reproducible.
  std::vector<Subset> subsets = random_subsets(splits.size(), 5, g);
  // With three or more splits {0, 1} is checked first; with exactly two it would be the whole
  // list, already checked by the full merge.
  if (splits.size() >= 3) subsets.insert(subsets.begin(), Subset{0, 1});
  for (const Subset& subset : subsets) {
    QUORUM_CHECK(check_subset(fields, f, label, splits, subset));
  }
  return passed();
}

CheckResult<> check_vector_fields(VectorFieldsValidation fields, std::optional<uint64_t> seed) {
  // A failing example count ends the check before any generator is made.
  QUORUM_TRY(const uint64_t count, example_count(fields.input_schema));
  rng::ChaCha12Rng g = check_generator(seed);
  // The example generator gets its own seed drawn once from g, so g's later draws for subsets do
  // not shift the examples.
  example_inputs::Generator examples(fields.input_schema,
                                     rng::ChaCha12Rng::seed_from_u64(g.next_u64()), count);
  bool any = false;
  while (auto input = examples.next()) {
    any = true;
    // Each input's JSON text labels its messages; the first failing input ends the check.
    QUORUM_CHECK(check_vector_fields_for_input(fields, input->to_json(), *input, g));
  }
  // With no example input there is nothing checked, which fails as VF22.
  if (!any) return fail("VF22: Failed to generate any example inputs from input_schema");
  return passed();
}

}  // namespace functions::check::check_vector_fields
