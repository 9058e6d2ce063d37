/*
 * Converts Starlark values into the rich content records. The row tables list, for each body
 * record, which dict keys fill which fields and which keys are required; the starlark_rows
 * definitions bind those tables to the record types. The FromStarlark specialisations then convert
 * a detail string, a tagged part dict, a part slot and whole content, each passing nested errors
 * through unchanged. Part conversion finds the kind by its position in the union's tag names, so
 * the tag list, Kind and kBodyKeys must stay in the same order.
 */
#include "src/agent/completions/message/rich_content/rich_content_starlark.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "lib/starlark/value.hpp"
#include "src/functions/expression/starlark/dict_reading.hpp"
#include "src/functions/expression/starlark/read_rows.hpp"

namespace functions::expression::starlark {
namespace {

using dict_reading::fail;
using dict_reading::lookup;

using rc::RichContentPart;

// A dict without "url" fails; "detail" is read through the ImageUrlDetail conversion below.
constexpr Row<rc::ImageUrl> kImageUrlRows[] = {
    row<&rc::ImageUrl::url>("url", Missing::kFails),
    row<&rc::ImageUrl::detail>("detail"),
};
// Both video kinds read their body through this one table, so a change here affects both tags.
constexpr Row<rc::VideoUrl> kVideoUrlRows[] = {
    row<&rc::VideoUrl::url>("url", Missing::kFails),
};
constexpr Row<rc::InputAudio> kInputAudioRows[] = {
    row<&rc::InputAudio::data>("data"),
    row<&rc::InputAudio::format>("format"),
};
constexpr Row<rc::File> kFileRows[] = {
    row<&rc::File::file_data>("file_data"),
    row<&rc::File::file_id>("file_id"),
    row<&rc::File::filename>("filename"),
    row<&rc::File::file_url>("file_url"),
};

}  // namespace
}  // namespace functions::expression::starlark

namespace agent::completions::message::rich_content {

namespace sl = functions::expression::starlark;
// ImageUrl and InputAudio end the key scan once every row holds a value, so a bad key after that
// point is never reported.
const sl::Rows<ImageUrl> ImageUrl::starlark_rows =
    sl::rows<ImageUrl>("ImageUrl", sl::kImageUrlRows, sl::EarlyEnd::kOnceAllHeld);
const sl::Rows<VideoUrl> VideoUrl::starlark_rows =
    sl::rows<VideoUrl>("VideoUrl", sl::kVideoUrlRows);
const sl::Rows<InputAudio> InputAudio::starlark_rows =
    sl::rows<InputAudio>("InputAudio", sl::kInputAudioRows, sl::EarlyEnd::kOnceAllHeld);
const sl::Rows<File> File::starlark_rows = sl::rows<File>("File", sl::kFileRows);

}  // namespace agent::completions::message::rich_content

namespace functions::expression::starlark {

// A non-string fails before any comparison.
error::Result<rc::ImageUrlDetail> FromStarlark<rc::ImageUrlDetail>::convert(::starlark::Value v) {
  if (!v.is_string()) return fail<rc::ImageUrlDetail>("ImageUrlDetail: expected string");
  const auto& names = record::EnumNames<rc::ImageUrlDetail>::names;
  for (size_t i = 0; i < names.size(); ++i) {
    // The position of the matching name is taken as the enum value, so the names must follow the
    // enum's declaration order: a match at index 1 yields static_cast value 1.
    if (v.str() == names[i]) return static_cast<rc::ImageUrlDetail>(i);
  }
  return fail<rc::ImageUrlDetail>("ImageUrlDetail: unknown value: " + std::string(v.str()));
}

error::Result<RichContentPart> FromStarlark<RichContentPart>::convert(::starlark::Value v) {
  using Kind = RichContentPart::Kind;
  // ORDER RichContentPartKind: the body key of each kind.
  static constexpr std::array<std::string_view, 6> kBodyKeys = {
      "text", "image_url", "input_audio", "video_url", "video_url", "file"};
  // Only "type" and the chosen body key are looked up; every other entry is ignored.
  if (!v.is_dict()) return fail<RichContentPart>("RichContentPart: expected dict");
  const ::starlark::DictObj* d = v.as_dict();
  auto tag = lookup(d, "type");
  if (!tag) return fail<RichContentPart>("RichContentPart: missing type");
  if (!tag->is_string()) return fail<RichContentPart>("RichContentPart: expected string type");
  const auto& tags = RichContentPart::union_form.names;
  // tags.size() marks "not found"; any match overwrites it.
  size_t kind = tags.size();
  for (size_t i = 0; i < tags.size(); ++i) {
    if (tag->str() == tags[i]) kind = i;
  }
  if (kind == tags.size()) {
    return fail<RichContentPart>("RichContentPart: unknown type: " + std::string(tag->str()));
  }
  // The body key comes from the kind, not the tag: "input_video" gives kind 3, and kBodyKeys[3] is
  // "video_url".
  auto body = lookup(d, kBodyKeys[kind]);
  if (!body) {
    return fail<RichContentPart>("RichContentPart: missing " + std::string(kBodyKeys[kind]));
  }
  // The first argument is used only for its type, which picks the variant alternative; a failed
  // body conversion returns its own error text unchanged.
  auto wrap = [&](auto variant, auto r) -> error::Result<RichContentPart> {
    if (!r.ok()) return base::err(std::move(r).error());
    return RichContentPart{decltype(variant){std::move(r).value()}};
  };
  switch (static_cast<Kind>(kind)) {
    case Kind::kText:
      return wrap(RichContentPart::Text{}, from_starlark<std::string>(*body));
    case Kind::kImageUrl:
      return wrap(RichContentPart::ImageUrl{}, from_starlark<rc::ImageUrl>(*body));
    case Kind::kInputAudio:
      return wrap(RichContentPart::InputAudio{}, from_starlark<rc::InputAudio>(*body));
    case Kind::kInputVideo:
      return wrap(RichContentPart::InputVideo{}, from_starlark<rc::VideoUrl>(*body));
    case Kind::kVideoUrl:
      return wrap(RichContentPart::VideoUrl{}, from_starlark<rc::VideoUrl>(*body));
    case Kind::kFile:
      return wrap(RichContentPart::File{}, from_starlark<rc::File>(*body));
  }
  // The switch has a case for every Kind, so this line is reached only if a kind had no case.
  QUORUM_FAULT("RichContentPart from Starlark: kind out of range");
}

error::Result<rc::RichContentPartExpression> FromStarlark<rc::RichContentPartExpression>::convert(
    ::starlark::Value v) {
  // The whole part is converted first, then wrapped as a literal slot.
  auto part = from_starlark<RichContentPart>(v);
  if (!part.ok()) return base::err(std::move(part).error());
  return rc::RichContentPartExpression::literal(std::move(part).value());
}

error::Result<rc::RichContentExpression> FromStarlark<rc::RichContentExpression>::convert(
    ::starlark::Value v) {
  // Any string becomes Text directly, with no further checks; everything else goes to the list
  // conversion.
  if (v.is_string()) return rc::RichContentExpression::text(std::string(v.str()));
  auto parts = from_starlark<rc::RichContentExpression::Parts>(v);
  if (!parts.ok()) return base::err(std::move(parts).error());
  return rc::RichContentExpression::parts(std::move(parts).value());
}

}  // namespace functions::expression::starlark
