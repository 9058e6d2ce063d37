/*
 * Sizes a schema's example input generator before it is built. It then wraps the built generator
 * so that it stops after the planned count and charges each drawn value to the call's work budget.
 */
#include "src/functions/check/example_inputs.hpp"

#include <algorithm>

#include "src/functions/check/example_inputs/size.hpp"
#include "src/functions/expression/work_charges.hpp"

namespace functions::check::example_inputs {

Plan plan(const expression::input_schema::InputSchema& schema) {
  optional::Counts counts;
  const uint64_t distinct = counts.of(schema);
  const GeneratorSize size = generator_size(schema, counts);
  const bool fits = size.generators <= kMaxGenerators &&
                    size.schedule_entries <= kMaxScheduleEntries &&
                    size.input_bytes <= kMaxExampleBytes;
  if (!fits) return {distinct, false, 0};
  // Caps the count so that all the drawn inputs together stay within kMaxExampleBytes; the max
  // with 1 keeps an empty estimate from dividing by zero. Example: inputs of 2^20 bytes allow at
  // most 16 inputs.
  const uint64_t by_bytes = kMaxExampleBytes / std::max<uint64_t>(size.input_bytes, 1);
  return {distinct, true, std::min({distinct, kMaxExampleInputs, by_bytes})};
}

namespace {

// Recomputes the one-input size bound for the generator from fresh counts, the same way plan does.
uint64_t input_bytes(const expression::input_schema::InputSchema& schema) {
  optional::Counts counts;
  counts.of(schema);
  return generator_size(schema, counts).input_bytes;
}

}  // namespace

Generator::Generator(const expression::input_schema::InputSchema& schema, Rng g, uint64_t count)
    : multi_(multi::generate(schema, std::move(g))),
      remaining_(count),
      input_bytes_(input_bytes(schema)) {}

std::optional<expression::input_value::InputValue> Generator::next() {
  if (remaining_ == 0) return std::nullopt;
  --remaining_;
  // The bound counts a fixed overhead per value as well as the text.
  expression::work_charges::charge_values(0, 2 * input_bytes_);
  auto value = multi_.next();
  // Once the inner generator gives nothing, every later call returns nothing without asking it
  // again.
  if (!value) remaining_ = 0;
  return value;
}

}  // namespace functions::check::example_inputs
