#include "src/agent/completions/message/rich_content/rich_content_expression.hpp"

#include "src/agent/completions/message/slot_support.hpp"
#include "src/functions/expression/expression_random.hpp"

namespace agent::completions::message::rich_content {
namespace {

using functions::expression::expression::random_slot;

template <class Variant, class T>
RichContentPartExpression literal_part(T body) {
  return RichContentPartExpression{
      Variant{RichContentPartExpression::Slot<T>::literal(std::move(body))}};
}

template <class Variant, class T, class Draw>
rng::BuildResult<RichContentPartExpression> random_part(rng::Unstructured& u, Draw&& draw) {
  auto slot = random_slot<T>(u, std::forward<Draw>(draw));
  if (!slot.ok()) return base::err(slot.error());
  return RichContentPartExpression{Variant{std::move(slot).value()}};
}

}  // namespace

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
  QUORUM_FAULT("RichContentPartExpression::literal: kind out of range");
}

rng::BuildResult<RichContentPartExpression> RichContentPartExpression::random(
    rng::Unstructured& u) {
  switch (static_cast<Kind>(u.choose(6))) {
    case Kind::kText:
      return random_part<Text, std::string>(
          u, [](rng::Unstructured& v) -> rng::BuildResult<std::string> { return v.string(); });
    case Kind::kImageUrl:
      return random_part<ImageUrl, rich_content::ImageUrl>(u, &rich_content::ImageUrl::random);
    case Kind::kInputAudio:
      return random_part<InputAudio, rich_content::InputAudio>(u,
                                                               &rich_content::InputAudio::random);
    case Kind::kInputVideo:
      return random_part<InputVideo, rich_content::VideoUrl>(u, &rich_content::VideoUrl::random);
    case Kind::kVideoUrl:
      return random_part<VideoUrl, rich_content::VideoUrl>(u, &rich_content::VideoUrl::random);
    case Kind::kFile:
      return random_part<File, rich_content::File>(u, &rich_content::File::random);
  }
  QUORUM_FAULT("RichContentPartExpression::random: kind out of range");
}

RichContentExpression RichContentExpression::literal(RichContent content) {
  if (content.is_text()) return text(std::move(std::get<0>(content.value)));
  Parts slots;
  slots.reserve(content.as_parts().size());
  for (RichContentPart& part : content.as_parts()) {
    slots.push_back(PartSlot::literal(RichContentPartExpression::literal(std::move(part))));
  }
  return parts(std::move(slots));
}

rng::BuildResult<RichContentExpression> RichContentExpression::random(rng::Unstructured& u) {
  if (static_cast<Kind>(u.choose(2)) == Kind::kText) return text(u.string());
  auto slots = u.list([](rng::Unstructured& v) {
    return random_slot<RichContentPartExpression>(v, &RichContentPartExpression::random);
  });
  if (!slots.ok()) return base::err(slots.error());
  return parts(std::move(slots).value());
}

}  // namespace agent::completions::message::rich_content
