#include "src/agent/completions/message/rich_content/input_audio.hpp"

#include "lib/record/random.hpp"

namespace agent::completions::message::rich_content {

rng::BuildResult<InputAudio> InputAudio::random(rng::Unstructured& u) {
  return record::random_from_table<InputAudio>(u);
}

}  // namespace agent::completions::message::rich_content

template struct record::Traits<agent::completions::message::rich_content::InputAudio>;
