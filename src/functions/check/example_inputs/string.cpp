/*
 * Makes example strings by walking a Cycle over either two variants or the enum's indices. The
 * random text draws from the cycle's own generator, so the schedule and the letters share one
 * stream.
 */
#include "src/functions/check/example_inputs/string.hpp"

#include "lib/rand/uniform.hpp"

namespace functions::check::example_inputs::string {

using expression::input_value::InputValue;

std::string random_string(Rng& g) {
  const auto length = static_cast<size_t>(rng::uniform_u64(g, 1, 32));
  std::string text(length, 'a');
  for (char& c : text) c = static_cast<char>('a' + rng::uniform_u64(g, 0, 25));
  return text;
}

Generator::Generator(const expression::input_schema::StringInputSchema& schema, Rng g)
    : enum_(schema.enum_ ? &*schema.enum_ : nullptr),
      cycle_(enum_ ? enum_->size() : 2, std::move(g)) {}

std::optional<InputValue> Generator::next() {
  const auto entry = cycle_.next();
  if (!entry) return std::nullopt;
  if (enum_) return InputValue{(*enum_)[*entry]};
  // Entry 0 is the empty text; entry 1 makes a fresh random text on each visit.
  return InputValue{*entry == 0 ? std::string() : random_string(cycle_.rng)};
}

Generator generate(const expression::input_schema::StringInputSchema& schema, Rng g) {
  return Generator(schema, std::move(g));
}

}  // namespace functions::check::example_inputs::string
