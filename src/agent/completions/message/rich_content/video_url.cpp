#include "src/agent/completions/message/rich_content/video_url.hpp"

namespace agent::completions::message::rich_content {

rng::BuildResult<VideoUrl> VideoUrl::random(rng::Unstructured& u) {
  VideoUrl out;
  out.url = u.string();
  return out;
}

}  // namespace agent::completions::message::rich_content
