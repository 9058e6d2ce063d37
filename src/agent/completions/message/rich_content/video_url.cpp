/*
 * Draws random VideoUrl values from its record field table and explicitly instantiates the record
 * traits for VideoUrl here.
 */
#include "src/agent/completions/message/rich_content/video_url.hpp"

#include "lib/record/random.hpp"

namespace agent::completions::message::rich_content {

rng::BuildResult<VideoUrl> VideoUrl::random(rng::Unstructured& u) {
  return record::random_from_table<VideoUrl>(u);
}

}  // namespace agent::completions::message::rich_content

template struct record::Traits<agent::completions::message::rich_content::VideoUrl>;
