/*
 * Lists the number candidates the bounds allow and hands them out in cycle order. Random values
 * are drawn for the open ranges and for the fractions built on unit_fraction.
 */
#include "src/functions/check/example_inputs/number.hpp"

#include <algorithm>

namespace functions::check::example_inputs::number {

using expression::input_value::InputValue;
using Kind = Candidate::Kind;

std::vector<Candidate> variants(std::optional<double> minimum, std::optional<double> maximum) {
  std::vector<Candidate> out;
  // Zero is kept unless the range lies wholly above or below it.
  if (!((minimum && *minimum > 0) || (maximum && *maximum < 0))) out.push_back({Kind::kFixed, 0.0});
  if (minimum && *minimum != 0) out.push_back({Kind::kFixed, *minimum});
  if (maximum && *maximum != 0) out.push_back({Kind::kFixed, *maximum});
  if (!minimum) out.push_back({Kind::kBelow, maximum ? std::min(*maximum, -1.0) : -1.0});
  if (!maximum) out.push_back({Kind::kAbove, minimum ? std::max(*minimum, 1.0) : 1.0});
  // The negative fraction needs the range to reach below zero. Example: with no bounds there are
  // five candidates: 0, below -1, above 1, the negative fraction and the positive fraction.
  if (!((minimum && *minimum >= 0) || (maximum && *maximum < 0))) {
    out.push_back({Kind::kNegativeFraction});
  }
  // The positive fraction is dropped by a maximum of 0 or less, and also by any positive minimum.
  if (!((minimum && *minimum > 0) || (maximum && *maximum <= 0))) {
    out.push_back({Kind::kPositiveFraction});
  }
  if (out.empty()) out.push_back({Kind::kFixed, 0.0});
  return out;
}

namespace {

// Non-finite bounds and ranges that are empty give the bound itself.
double draw(const Candidate& c, Rng& g) {
  switch (c.kind) {
    case Kind::kFixed:
      return c.bound;
    case Kind::kBelow:
      if (!(c.bound > -100.0)) return c.bound;
      // Example: bound -1 scales the fraction onto the span from -100 to -1, so a fraction of 0.5
      // gives -50.5.
      return -100.0 + (c.bound + 100.0) * unit_fraction(g);
    case Kind::kAbove:
      if (!(c.bound < 100.0)) return c.bound;
      return c.bound + (100.0 - c.bound) * unit_fraction(g);
    case Kind::kNegativeFraction:
      // Shifts the fraction down by one, so 0.25 gives -0.75.
      return unit_fraction(g) - 1.0;
    case Kind::kPositiveFraction:
      return unit_fraction(g);
  }
  return c.bound;
}

}  // namespace

Generator::Generator(const expression::input_schema::NumberInputSchema& schema, Rng g)
    : candidates_(variants(schema.minimum, schema.maximum)),
      cycle_(candidates_.size(), std::move(g)) {}

InputValue Generator::next() {
  const uint32_t entry = *cycle_.next();
  return InputValue{draw(candidates_[entry], cycle_.rng)};
}

Generator generate(const expression::input_schema::NumberInputSchema& schema, Rng g) {
  return Generator(schema, std::move(g));
}

}  // namespace functions::check::example_inputs::number
