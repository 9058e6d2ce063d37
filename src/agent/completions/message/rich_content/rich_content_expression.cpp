/*
 * Turns plain rich content into its literal expression form. Each part's body is moved into a
 * literal slot of the part expression of the same kind, and each part expression into a literal
 * part slot.
 */
#include "src/agent/completions/message/rich_content/rich_content_expression.hpp"

namespace agent::completions::message::rich_content {
namespace {

template <class Variant, class T>
RichContentPartExpression literal_part(T body) {
  return RichContentPartExpression{
      Variant{RichContentPartExpression::Slot<T>::literal(std::move(body))}};
}

}  // namespace

// Each case moves the body out of the part's one field. input_video takes its body from
// `video_url`, and the matching expression kind is InputVideo.
RichContentPartExpression RichContentPartExpression::literal(RichContentPart part) {
  using P = RichContentPart;
  switch (part.kind()) {
    case Kind::kText:
      return literal_part<Text>(std::move(std::get<P::Text>(part.value).text));
    case Kind::kImageUrl:
      return literal_part<ImageUrl>(std::move(std::get<P::ImageUrl>(part.value).image_url));
    case Kind::kInputAudio:
      return literal_part<InputAudio>(std::move(std::get<P::InputAudio>(part.value).input_audio));
    case Kind::kInputVideo:
      return literal_part<InputVideo>(std::move(std::get<P::InputVideo>(part.value).video_url));
    case Kind::kVideoUrl:
      return literal_part<VideoUrl>(std::move(std::get<P::VideoUrl>(part.value).video_url));
    case Kind::kFile:
      return literal_part<File>(std::move(std::get<P::File>(part.value).file));
  }
  // Reached only if kind() falls outside the six alternatives.
  QUORUM_FAULT("RichContentPartExpression::literal: kind out of range");
}

RichContentExpression RichContentExpression::literal(RichContent content) {
  // Text moves through unchanged, so even a string spelling an expression stays plain text.
  if (content.is_text()) return text(std::move(std::get<0>(content.value)));
  Parts slots;
  slots.reserve(content.as_parts().size());
  // Parts are moved out of `content`, which is taken by value, so the caller's content is never
  // changed.
  for (RichContentPart& part : content.as_parts()) {
    slots.push_back(PartSlot::literal(RichContentPartExpression::literal(std::move(part))));
  }
  return parts(std::move(slots));
}

}  // namespace agent::completions::message::rich_content
