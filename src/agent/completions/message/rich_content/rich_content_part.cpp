/*
 * Decides, per kind, whether a content part carries nothing. RichContent::prepare drops such
 * parts.
 */
#include "src/agent/completions/message/rich_content/rich_content_part.hpp"

namespace agent::completions::message::rich_content {

bool RichContentPart::is_empty() const {
  switch (kind()) {
    case Kind::kText:
      return std::get<Text>(value).text.empty();
    case Kind::kImageUrl: {
      const auto& image = std::get<ImageUrl>(value).image_url;
      // An empty url with a detail counts as content. This is why prepare clears detail "auto"
      // before testing.
      return image.url.empty() && !image.detail;
    }
    case Kind::kInputAudio: {
      const auto& audio = std::get<InputAudio>(value).input_audio;
      // Audio is empty only when both data and format are empty.
      return audio.data.empty() && audio.format.empty();
    }
    case Kind::kInputVideo:
      return std::get<InputVideo>(value).video_url.url.empty();
    case Kind::kVideoUrl:
      return std::get<VideoUrl>(value).video_url.url.empty();
    case Kind::kFile:
      return std::get<File>(value).file.is_empty();
  }
  // Reached only if kind() falls outside the six alternatives.
  QUORUM_FAULT("RichContentPart::is_empty: kind out of range");
}

}  // namespace agent::completions::message::rich_content
