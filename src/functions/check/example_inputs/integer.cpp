/*
 * Lists the integer candidates the bounds allow and hands them out in cycle order, drawing random
 * values for the open-ended candidates.
 */
#include "src/functions/check/example_inputs/integer.hpp"

#include "lib/rand/uniform.hpp"

namespace functions::check::example_inputs::integer {

using expression::input_value::InputValue;
using Kind = Candidate::Kind;

std::vector<Candidate> variants(std::optional<int64_t> minimum, std::optional<int64_t> maximum) {
  std::vector<Candidate> out;
  // Zero is skipped when the range lies wholly below or above it. Example: minimum 5 with no
  // maximum gives [5, above from 5], which yield 5 and a value in [5, 100].
  if (!((maximum && *maximum < 0) || (minimum && *minimum > 0))) out.push_back({Kind::kFixed, 0});
  if (minimum && *minimum != 0) out.push_back({Kind::kFixed, *minimum});
  if (maximum && *maximum != 0) out.push_back({Kind::kFixed, *maximum});
  if (!minimum) out.push_back({Kind::kBelow, maximum && *maximum < -1 ? *maximum : -1});
  if (!maximum) out.push_back({Kind::kAbove, minimum && *minimum > 1 ? *minimum : 1});
  if (out.empty()) out.push_back({Kind::kFixed, 0});
  return out;
}

namespace {

int64_t draw(const Candidate& c, Rng& g) {
  switch (c.kind) {
    case Kind::kFixed:
      return c.bound;
    case Kind::kBelow:
      // A bound below -100 leaves [-100, bound] empty, so the bound itself is returned. Example:
      // maximum -500 always gives -500.
      return c.bound < -100 ? c.bound : rng::uniform_i64(g, -100, c.bound);
    case Kind::kAbove:
      return c.bound > 100 ? c.bound : rng::uniform_i64(g, c.bound, 100);
  }
  return c.bound;
}

}  // namespace

Generator::Generator(const expression::input_schema::IntegerInputSchema& schema, Rng g)
    : candidates_(variants(schema.minimum, schema.maximum)),
      cycle_(candidates_.size(), std::move(g)) {}

InputValue Generator::next() {
  // The candidate list is never empty, so the schedule always has an entry.
  const uint32_t entry = *cycle_.next();
  // Random draws use the cycle's generator, so the values follow the cycle's seed.
  return InputValue{draw(candidates_[entry], cycle_.rng)};
}

Generator generate(const expression::input_schema::IntegerInputSchema& schema, Rng g) {
  return Generator(schema, std::move(g));
}

}  // namespace functions::check::example_inputs::integer
