/*
 * Produces file parts that cover all sixteen subsets of the four optional fields, one subset per
 * cycle entry.
 */
#include "src/functions/check/example_inputs/file.hpp"

#include <optional>
#include <string>

#include "src/functions/check/example_inputs/string.hpp"

namespace functions::check::example_inputs::file {

using agent::completions::message::rich_content::RichContentPart;

expression::input_value::InputValue Generator::next() {
  const uint32_t entry = *cycle_.next();
  // ORDER File fields: bit values follow the declared field order.
  RichContentPart::File part;
  // Bit k of the entry selects fields[k]. Example: entry 5 (bits 0 and 2) sets file_data and then
  // filename, and only those two draw text.
  std::optional<std::string>* const fields[] = {&part.file.file_data, &part.file.file_id,
                                                &part.file.filename, &part.file.file_url};
  for (uint32_t bit = 0; bit < 4; ++bit) {
    if (entry & (1u << bit)) *fields[bit] = string::random_string(cycle_.rng);
  }
  return {RichContentPart{std::move(part)}};
}

Generator generate(Rng g) { return Generator(std::move(g)); }

}  // namespace functions::check::example_inputs::file
