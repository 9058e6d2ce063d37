#include "src/agent/completions/message/rich_content/image_url.hpp"

namespace agent::completions::message::rich_content {

rng::BuildResult<ImageUrl> ImageUrl::random(rng::Unstructured& u) {
  ImageUrl out;
  out.url = u.string();
  auto detail =
      u.optional([](rng::Unstructured& v) { return static_cast<ImageUrlDetail>(v.choose(3)); });
  if (!detail.ok()) return base::err(detail.error());
  out.detail = detail.value();
  return out;
}

}  // namespace agent::completions::message::rich_content
