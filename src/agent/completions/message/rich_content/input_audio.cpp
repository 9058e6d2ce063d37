#include "src/agent/completions/message/rich_content/input_audio.hpp"

namespace agent::completions::message::rich_content {

rng::BuildResult<InputAudio> InputAudio::random(rng::Unstructured& u) {
  InputAudio out;
  out.data = u.string();
  out.format = u.string();
  return out;
}

}  // namespace agent::completions::message::rich_content
