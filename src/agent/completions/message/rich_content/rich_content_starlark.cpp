#include "src/agent/completions/message/rich_content/rich_content_starlark.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "lib/starlark/value.hpp"
#include "src/functions/expression/starlark/dict_reading.hpp"

namespace functions::expression::starlark {
namespace {

using dict_reading::fail;
using dict_reading::into;
using dict_reading::lookup;
using dict_reading::scan;

using rc::RichContentPart;

// An optional text: None is absent.
error::Result<base::Unit> into_optional(::starlark::Value v, std::optional<std::string>& out) {
  if (v.is_none()) {
    out.reset();
    return base::Unit{};
  }
  std::string s;
  auto st = into(v, s);
  if (!st.ok()) return st;
  out = std::move(s);
  return base::Unit{};
}

constexpr auto never = [] { return false; };

}  // namespace

error::Result<rc::ImageUrlDetail> FromStarlark<rc::ImageUrlDetail>::convert(::starlark::Value v) {
  if (!v.is_string()) return fail<rc::ImageUrlDetail>("ImageUrlDetail: expected string");
  const auto& names = record::EnumNames<rc::ImageUrlDetail>::names;
  for (size_t i = 0; i < names.size(); ++i) {
    if (v.str() == names[i]) return static_cast<rc::ImageUrlDetail>(i);
  }
  return fail<rc::ImageUrlDetail>("ImageUrlDetail: unknown value: " + std::string(v.str()));
}

error::Result<rc::ImageUrl> FromStarlark<rc::ImageUrl>::convert(::starlark::Value v) {
  if (!v.is_dict()) return fail<rc::ImageUrl>("ImageUrl: expected dict");
  rc::ImageUrl out;
  bool have_url = false;
  auto st = scan(
      v.as_dict(), "ImageUrl",
      [&](std::string_view key, ::starlark::Value value) -> error::Result<base::Unit> {
        if (key == "url") {
          have_url = true;
          return into(value, out.url);
        }
        if (key == "detail") {
          if (value.is_none()) {
            out.detail.reset();
            return base::Unit{};
          }
          rc::ImageUrlDetail detail{};
          auto r = into(value, detail);
          if (r.ok()) out.detail = detail;
          return r;
        }
        return base::Unit{};
      },
      [&] { return have_url && out.detail.has_value(); });
  if (!st.ok()) return base::err(std::move(st).error());
  if (!have_url) return fail<rc::ImageUrl>("ImageUrl: missing url");
  return out;
}

error::Result<rc::VideoUrl> FromStarlark<rc::VideoUrl>::convert(::starlark::Value v) {
  if (!v.is_dict()) return fail<rc::VideoUrl>("VideoUrl: expected dict");
  rc::VideoUrl out;
  bool have_url = false;
  auto st = scan(
      v.as_dict(), "VideoUrl",
      [&](std::string_view key, ::starlark::Value value) -> error::Result<base::Unit> {
        if (key != "url") return base::Unit{};
        have_url = true;
        return into(value, out.url);
      },
      never);
  if (!st.ok()) return base::err(std::move(st).error());
  if (!have_url) return fail<rc::VideoUrl>("VideoUrl: missing url");
  return out;
}

error::Result<rc::InputAudio> FromStarlark<rc::InputAudio>::convert(::starlark::Value v) {
  if (!v.is_dict()) return fail<rc::InputAudio>("InputAudio: expected dict");
  rc::InputAudio out;
  bool have_data = false;
  bool have_format = false;
  auto st = scan(
      v.as_dict(), "InputAudio",
      [&](std::string_view key, ::starlark::Value value) -> error::Result<base::Unit> {
        if (key == "data") {
          have_data = true;
          return into(value, out.data);
        }
        if (key == "format") {
          have_format = true;
          return into(value, out.format);
        }
        return base::Unit{};
      },
      [&] { return have_data && have_format; });
  if (!st.ok()) return base::err(std::move(st).error());
  return out;
}

error::Result<rc::File> FromStarlark<rc::File>::convert(::starlark::Value v) {
  if (!v.is_dict()) return fail<rc::File>("File: expected dict");
  rc::File out;
  auto st = scan(
      v.as_dict(), "File",
      [&](std::string_view key, ::starlark::Value value) -> error::Result<base::Unit> {
        if (key == "file_data") return into_optional(value, out.file_data);
        if (key == "file_id") return into_optional(value, out.file_id);
        if (key == "filename") return into_optional(value, out.filename);
        if (key == "file_url") return into_optional(value, out.file_url);
        return base::Unit{};
      },
      never);
  if (!st.ok()) return base::err(std::move(st).error());
  return out;
}

error::Result<RichContentPart> FromStarlark<RichContentPart>::convert(::starlark::Value v) {
  using Kind = RichContentPart::Kind;
  // ORDER RichContentPartKind: the body key of each kind.
  static constexpr std::array<std::string_view, 6> kBodyKeys = {
      "text", "image_url", "input_audio", "video_url", "video_url", "file"};
  if (!v.is_dict()) return fail<RichContentPart>("RichContentPart: expected dict");
  const ::starlark::DictObj* d = v.as_dict();
  auto tag = lookup(d, "type");
  if (!tag) return fail<RichContentPart>("RichContentPart: missing type");
  if (!tag->is_string()) return fail<RichContentPart>("RichContentPart: expected string type");
  const auto& tags = RichContentPart::union_form.names;
  size_t kind = tags.size();
  for (size_t i = 0; i < tags.size(); ++i) {
    if (tag->str() == tags[i]) kind = i;
  }
  if (kind == tags.size()) {
    return fail<RichContentPart>("RichContentPart: unknown type: " + std::string(tag->str()));
  }
  auto body = lookup(d, kBodyKeys[kind]);
  if (!body) {
    return fail<RichContentPart>("RichContentPart: missing " + std::string(kBodyKeys[kind]));
  }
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
  QUORUM_FAULT("RichContentPart from Starlark: kind out of range");
}

error::Result<rc::RichContentPartExpression> FromStarlark<rc::RichContentPartExpression>::convert(
    ::starlark::Value v) {
  auto part = from_starlark<RichContentPart>(v);
  if (!part.ok()) return base::err(std::move(part).error());
  return rc::RichContentPartExpression::literal(std::move(part).value());
}

error::Result<rc::RichContentExpression> FromStarlark<rc::RichContentExpression>::convert(
    ::starlark::Value v) {
  if (v.is_string()) return rc::RichContentExpression::text(std::string(v.str()));
  auto parts = from_starlark<rc::RichContentExpression::Parts>(v);
  if (!parts.ok()) return base::err(std::move(parts).error());
  return rc::RichContentExpression::parts(std::move(parts).value());
}

}  // namespace functions::expression::starlark
