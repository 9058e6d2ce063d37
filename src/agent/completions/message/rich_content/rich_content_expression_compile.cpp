// Compilation of rich content expressions against the expression context.
#include "src/agent/completions/message/rich_content/rich_content_expression.hpp"
#include "src/agent/completions/message/rich_content/rich_content_starlark.hpp"
#include "src/functions/expression/compile.hpp"

namespace agent::completions::message::rich_content {
namespace {

using functions::expression::error::Result;
using functions::expression::expression::compile_one;
using functions::expression::expression::compile_one_or_many;
using functions::expression::params::Params;

// Compiles a part expression's one field into the part variant `Part`.
template <class Part, class T>
Result<RichContentPart> compile_field(functions::expression::expression::WithExpression<T> slot,
                                      const Params& params) {
  auto v = compile_one<T>(std::move(slot), params);
  if (!v.ok()) return base::err(std::move(v).error());
  return RichContentPart{Part{std::move(v).value()}};
}

}  // namespace

Result<RichContentPart> RichContentPartExpression::compile(const Params& params) && {
  using P = RichContentPart;
  switch (kind()) {
    case Kind::kText:
      return compile_field<P::Text>(std::move(std::get<Text>(value).text), params);
    case Kind::kImageUrl:
      return compile_field<P::ImageUrl>(std::move(std::get<ImageUrl>(value).image_url), params);
    case Kind::kInputAudio:
      return compile_field<P::InputAudio>(std::move(std::get<InputAudio>(value).input_audio),
                                          params);
    case Kind::kInputVideo:
      return compile_field<P::InputVideo>(std::move(std::get<InputVideo>(value).video_url), params);
    case Kind::kVideoUrl:
      return compile_field<P::VideoUrl>(std::move(std::get<VideoUrl>(value).video_url), params);
    case Kind::kFile:
      return compile_field<P::File>(std::move(std::get<File>(value).file), params);
  }
  QUORUM_FAULT("RichContentPartExpression::compile: kind out of range");
}

Result<RichContent> RichContentExpression::compile(const Params& params) && {
  if (kind() == Kind::kText) return RichContent::text(std::move(std::get<0>(value)));
  Parts& slots = std::get<1>(value);
  RichContent::Parts out;
  out.reserve(slots.size());
  std::vector<RichContentPartExpression> produced;
  for (PartSlot& slot : slots) {
    auto r = compile_one_or_many<RichContentPartExpression>(std::move(slot), params);
    if (!r.ok()) return base::err(std::move(r).error());
    produced.clear();
    std::move(r.value()).append_to(produced);
    for (RichContentPartExpression& part : produced) {
      auto compiled = std::move(part).compile(params);
      if (!compiled.ok()) return base::err(std::move(compiled).error());
      out.push_back(std::move(compiled).value());
    }
  }
  return RichContent::parts(std::move(out));
}

}  // namespace agent::completions::message::rich_content
