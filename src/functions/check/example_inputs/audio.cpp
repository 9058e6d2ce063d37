/*
 * Produces audio parts that alternate between the two formats in cycle order, with fresh random
 * data each time.
 */
#include "src/functions/check/example_inputs/audio.hpp"

#include "src/functions/check/example_inputs/string.hpp"

namespace functions::check::example_inputs::audio {

using agent::completions::message::rich_content::RichContentPart;

expression::input_value::InputValue Generator::next() {
  const uint32_t entry = *cycle_.next();
  RichContentPart::InputAudio part;
  // The data is drawn from the cycle's own generator before the format is set.
  part.input_audio.data = string::random_string(cycle_.rng);
  part.input_audio.format = entry == 0 ? "wav" : "mp3";
  return {RichContentPart{std::move(part)}};
}

}  // namespace functions::check::example_inputs::audio
