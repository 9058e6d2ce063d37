// The expression forms of rich content: RichContentExpression mirrors
// RichContent, RichContentPartExpression mirrors RichContentPart, and every
// part and every part's one field is a slot (WithExpression) holding an
// expression or a literal.
//
// RichContentExpression, read untagged: a string (Text, never evaluated, even
// when it spells an expression object), else a list of part slots (Parts);
// otherwise "data did not match any variant of untagged enum
// RichContentExpression". A part slot reads the expression form first, then a
// part expression. Written as the string or the list of slots.
//
// RichContentPartExpression: tagged by "type" with the six tags and body keys
// of RichContentPart ("input_video" keeps its value under "video_url"); its
// one field is a slot of the field's whole value (a string, or the whole
// media record: members of a media record are never expressions).
//
// Compilation (against the expression context) gives plain RichContent: Text
// passes through; each part slot yields one part expression, a list of them
// or none (compile_one_or_many), each compiled in order and appended. The
// result is not canonicalised. The first error ends everything.
//
// Plain values; copies are deep.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/completions/message/rich_content/rich_content.hpp"
#include "src/functions/expression/error.hpp"
#include "src/functions/expression/expression.hpp"

namespace functions::expression::params {
struct Params;
}

namespace agent::completions::message::rich_content {

struct RichContentPartExpression {
  template <class T>
  using Slot = functions::expression::expression::WithExpression<T>;

  struct Text {
    Slot<std::string> text;
    static constexpr std::string_view record_name = "RichContentPartExpression::Text";
    static constexpr bool struct_variant = true;
    static constexpr auto fields = record::fields(record::field<&Text::text>("text"));
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct ImageUrl {
    Slot<rich_content::ImageUrl> image_url;
    static constexpr std::string_view record_name = "RichContentPartExpression::ImageUrl";
    static constexpr bool struct_variant = true;
    static constexpr auto fields = record::fields(record::field<&ImageUrl::image_url>("image_url"));
    friend bool operator==(const ImageUrl&, const ImageUrl&) = default;
  };
  struct InputAudio {
    Slot<rich_content::InputAudio> input_audio;
    static constexpr std::string_view record_name = "RichContentPartExpression::InputAudio";
    static constexpr bool struct_variant = true;
    static constexpr auto fields =
        record::fields(record::field<&InputAudio::input_audio>("input_audio"));
    friend bool operator==(const InputAudio&, const InputAudio&) = default;
  };
  struct InputVideo {
    Slot<rich_content::VideoUrl> video_url;
    static constexpr std::string_view record_name = "RichContentPartExpression::InputVideo";
    static constexpr bool struct_variant = true;
    static constexpr auto fields =
        record::fields(record::field<&InputVideo::video_url>("video_url"));
    friend bool operator==(const InputVideo&, const InputVideo&) = default;
  };
  struct VideoUrl {
    Slot<rich_content::VideoUrl> video_url;
    static constexpr std::string_view record_name = "RichContentPartExpression::VideoUrl";
    static constexpr bool struct_variant = true;
    static constexpr auto fields = record::fields(record::field<&VideoUrl::video_url>("video_url"));
    friend bool operator==(const VideoUrl&, const VideoUrl&) = default;
  };
  struct File {
    Slot<rich_content::File> file;
    static constexpr std::string_view record_name = "RichContentPartExpression::File";
    static constexpr bool struct_variant = true;
    static constexpr auto fields = record::fields(record::field<&File::file>("file"));
    friend bool operator==(const File&, const File&) = default;
  };

  using Kind = RichContentPart::Kind;  // ORDER RichContentPartKind
  std::variant<Text, ImageUrl, InputAudio, InputVideo, VideoUrl, File> value;

  // Tags are matched as text, bytes or position numbers from every source.
  static constexpr bool tag_identifiers_from_python = true;
  static constexpr auto union_form =
      record::tagged("type", "RichContentPartExpression", "text", "image_url", "input_audio",
                     "input_video", "video_url", "file");

  Kind kind() const { return static_cast<Kind>(value.index()); }

  // The part expression whose field is a literal holding the part's body.
  static RichContentPartExpression literal(RichContentPart part);

  // Compiles the one field slot (exactly one value) into the part of the
  // same kind; the field's error unchanged. Consumes the expression.
  functions::expression::error::Result<RichContentPart> compile(
      const functions::expression::params::Params& params) &&;

  friend bool operator==(const RichContentPartExpression&,
                         const RichContentPartExpression&) = default;
};

struct RichContentExpression {
  using PartSlot = functions::expression::expression::WithExpression<RichContentPartExpression>;
  using Parts = std::vector<PartSlot>;
  using Kind = RichContent::Kind;  // ORDER RichContentKind

  std::variant<std::string, Parts> value;
  static constexpr auto union_form = record::untagged<2>("RichContentExpression");

  static RichContentExpression text(std::string t) {
    return {decltype(value)(std::in_place_index<0>, std::move(t))};
  }
  static RichContentExpression parts(Parts p) {
    return {decltype(value)(std::in_place_index<1>, std::move(p))};
  }
  // The literal form of plain content: the same text, or every part as a
  // literal slot of a literal part expression; written exactly as the content.
  static RichContentExpression literal(RichContent content);

  Kind kind() const { return static_cast<Kind>(value.index()); }

  // A deep copy (values are plain trees; this names the intent).
  RichContentExpression clone() const { return *this; }

  // Compiles against the context, consuming the expression: Text moves
  // through; Parts compiles every slot in order (a slot may yield no part,
  // one, or several) and never becomes Text, even when empty.
  functions::expression::error::Result<RichContent> compile(
      const functions::expression::params::Params& params) &&;

  friend bool operator==(const RichContentExpression&, const RichContentExpression&) = default;
};

}  // namespace agent::completions::message::rich_content
