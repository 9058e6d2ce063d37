// RichContentPart: one typed content part, tagged by "type".
//
// Six kinds, in declared order (ORDER RichContentPartKind: the variant, the
// tag names and Kind follow it; a tag given by number and the random kind
// draw use it): "text" {text}, "image_url" {image_url}, "input_audio"
// {input_audio}, "input_video" {video_url}, "video_url" {video_url}, "file"
// {file}. InputVideo and VideoUrl carry the same body under the same key and
// differ only by their tag.
//
// Read from a map (the "type" entry picks the kind, the body key is looked up
// among the other entries, unknown keys are dropped) or from a sequence [tag,
// body]; written as {"type": tag, body key: body}. Reading always goes
// through buffered content, so the body records follow the strict rules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "lib/record/record.hpp"
#include "src/agent/completions/message/rich_content/file.hpp"
#include "src/agent/completions/message/rich_content/image_url.hpp"
#include "src/agent/completions/message/rich_content/input_audio.hpp"
#include "src/agent/completions/message/rich_content/video_url.hpp"

namespace agent::completions::message::rich_content {

struct RichContentPart {
  struct Text {
    std::string text;
    static constexpr std::string_view record_name = "RichContentPart::Text";
    static constexpr bool struct_variant = true;
    static constexpr auto fields = record::fields(record::field<&Text::text>("text"));
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct ImageUrl {
    rich_content::ImageUrl image_url;
    static constexpr std::string_view record_name = "RichContentPart::ImageUrl";
    static constexpr bool struct_variant = true;
    static constexpr auto fields = record::fields(record::field<&ImageUrl::image_url>("image_url"));
    friend bool operator==(const ImageUrl&, const ImageUrl&) = default;
  };
  struct InputAudio {
    rich_content::InputAudio input_audio;
    static constexpr std::string_view record_name = "RichContentPart::InputAudio";
    static constexpr bool struct_variant = true;
    static constexpr auto fields =
        record::fields(record::field<&InputAudio::input_audio>("input_audio"));
    friend bool operator==(const InputAudio&, const InputAudio&) = default;
  };
  struct InputVideo {
    rich_content::VideoUrl video_url;
    static constexpr std::string_view record_name = "RichContentPart::InputVideo";
    static constexpr bool struct_variant = true;
    static constexpr auto fields =
        record::fields(record::field<&InputVideo::video_url>("video_url"));
    friend bool operator==(const InputVideo&, const InputVideo&) = default;
  };
  struct VideoUrl {
    rich_content::VideoUrl video_url;
    static constexpr std::string_view record_name = "RichContentPart::VideoUrl";
    static constexpr bool struct_variant = true;
    static constexpr auto fields = record::fields(record::field<&VideoUrl::video_url>("video_url"));
    friend bool operator==(const VideoUrl&, const VideoUrl&) = default;
  };
  struct File {
    rich_content::File file;
    static constexpr std::string_view record_name = "RichContentPart::File";
    static constexpr bool struct_variant = true;
    static constexpr auto fields = record::fields(record::field<&File::file>("file"));
    friend bool operator==(const File&, const File&) = default;
  };

  enum class Kind : uint8_t { kText, kImageUrl, kInputAudio, kInputVideo, kVideoUrl, kFile };

  std::variant<Text, ImageUrl, InputAudio, InputVideo, VideoUrl, File> value;

  // Tags are matched as text, bytes or position numbers from every source.
  static constexpr bool tag_identifiers_from_python = true;
  static constexpr bool random_guard = true;
  static constexpr auto union_form =
      record::tagged("type", "RichContentPart", "text", "image_url", "input_audio", "input_video",
                     "video_url", "file");

  Kind kind() const { return static_cast<Kind>(value.index()); }
  std::string_view tag() const { return union_form.names[value.index()]; }

  // Whether the part carries nothing (the canonical form drops it): an empty
  // text; an image with an empty url and no detail; audio with empty data and
  // format; a video of either kind with an empty url; a file with no field.
  // Lengths only: blanks are not empty.
  bool is_empty() const;

  friend bool operator==(const RichContentPart&, const RichContentPart&) = default;
};

}  // namespace agent::completions::message::rich_content
