/*
 * Builds random ImageUrl values from the record field table, and instantiates ImageUrl's record
 * traits in this file.
 */
#include "src/agent/completions/message/rich_content/image_url.hpp"

#include "lib/record/random.hpp"

namespace agent::completions::message::rich_content {

rng::BuildResult<ImageUrl> ImageUrl::random(rng::Unstructured& u) {
  return record::random_from_table<ImageUrl>(u);
}

}  // namespace agent::completions::message::rich_content

template struct record::Traits<agent::completions::message::rich_content::ImageUrl>;
