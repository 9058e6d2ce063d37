#include "src/agent/completions/message/rich_content/rich_content_part.hpp"

namespace agent::completions::message::rich_content {
namespace {

template <class Part, class Body>
rng::BuildResult<RichContentPart> wrap(rng::BuildResult<Body> body) {
  if (!body.ok()) return base::err(body.error());
  return RichContentPart{Part{std::move(body).value()}};
}

}  // namespace

bool RichContentPart::is_empty() const {
  switch (kind()) {
    case Kind::kText:
      return std::get<Text>(value).text.empty();
    case Kind::kImageUrl: {
      const auto& image = std::get<ImageUrl>(value).image_url;
      return image.url.empty() && !image.detail;
    }
    case Kind::kInputAudio: {
      const auto& audio = std::get<InputAudio>(value).input_audio;
      return audio.data.empty() && audio.format.empty();
    }
    case Kind::kInputVideo:
      return std::get<InputVideo>(value).video_url.url.empty();
    case Kind::kVideoUrl:
      return std::get<VideoUrl>(value).video_url.url.empty();
    case Kind::kFile:
      return std::get<File>(value).file.is_empty();
  }
  QUORUM_FAULT("RichContentPart::is_empty: kind out of range");
}

rng::BuildResult<RichContentPart> RichContentPart::random(rng::Unstructured& u) {
  return rng::with_recursion_guard<RichContentPart>(u, [&]() -> rng::BuildResult<RichContentPart> {
    switch (static_cast<Kind>(u.choose(6))) {
      case Kind::kText:
        return RichContentPart{Text{u.string()}};
      case Kind::kImageUrl:
        return wrap<ImageUrl>(rich_content::ImageUrl::random(u));
      case Kind::kInputAudio:
        return wrap<InputAudio>(rich_content::InputAudio::random(u));
      case Kind::kInputVideo:
        return wrap<InputVideo>(rich_content::VideoUrl::random(u));
      case Kind::kVideoUrl:
        return wrap<VideoUrl>(rich_content::VideoUrl::random(u));
      case Kind::kFile:
        return wrap<File>(rich_content::File::random(u));
    }
    QUORUM_FAULT("RichContentPart::random: kind out of range");
  });
}

}  // namespace agent::completions::message::rich_content
