/*
 * Implements RichContent's emptiness test, canonicalisation, appending, media check and
 * identifier. prepare first normalises each part in place, then rebuilds the list without empty
 * parts and with runs of texts joined. push never canonicalises, and id takes the value as it
 * stands.
 */
#include "src/agent/completions/message/rich_content/rich_content.hpp"

#include <optional>

#include "src/content_id.hpp"

namespace agent::completions::message::rich_content {

bool RichContent::is_empty() const { return is_text() ? as_text().empty() : as_parts().empty(); }

void RichContent::prepare() {
  if (is_text()) return;
  Parts& parts = as_parts();
  for (RichContentPart& part : parts) {
    if (auto* image = std::get_if<RichContentPart::ImageUrl>(&part.value)) {
      // This runs before the emptiness test, so {url: "", detail: auto} becomes empty and is
      // dropped below.
      if (image->image_url.detail == ImageUrlDetail::kAuto) image->image_url.detail.reset();
    } else if (auto* file = std::get_if<RichContentPart::File>(&part.value)) {
      file->file.prepare();
    }
  }
  // Joined texts grow the first text's own buffer; an empty part between two
  // texts does not separate them.
  Parts out;
  out.reserve(parts.size());
  // Holds the current run of texts. For example, [text "a", empty image, text "b", image X]
  // becomes [text "ab", image X].
  std::optional<std::string> pending;
  for (RichContentPart& part : parts) {
    if (part.is_empty()) continue;
    if (auto* text = std::get_if<RichContentPart::Text>(&part.value)) {
      if (pending) {
        *pending += text->text;
      } else {
        pending = std::move(text->text);
      }
      continue;
    }
    if (pending) {
      out.push_back(RichContentPart{RichContentPart::Text{std::move(*pending)}});
      pending.reset();
    }
    out.push_back(std::move(part));
  }
  if (pending) {
    // Only texts survived, so the content becomes Text. If every part was empty, pending is unset
    // and the result stays as empty Parts.
    if (out.empty()) {
      value.emplace<0>(std::move(*pending));
      // The emplace destroyed the vector that `parts` refers to, so this return must come before
      // the assignment below.
      return;
    }
    out.push_back(RichContentPart{RichContentPart::Text{std::move(*pending)}});
  }
  parts = std::move(out);
}

void RichContent::push(const RichContent& other) {
  if (is_text()) {
    if (other.is_text()) {
      std::get<0>(value) += other.as_text();
      return;
    }
    Parts joined;
    joined.reserve(other.as_parts().size() + 1);
    joined.push_back(RichContentPart{RichContentPart::Text{std::move(std::get<0>(value))}});
    joined.insert(joined.end(), other.as_parts().begin(), other.as_parts().end());
    value.emplace<1>(std::move(joined));
    return;
  }
  Parts& parts = as_parts();
  if (other.is_text()) {
    parts.push_back(RichContentPart{RichContentPart::Text{other.as_text()}});
    return;
  }
  // Copy first: `other` may be this very content.
  const Parts& more = other.as_parts();
  // Reserving first and fixing n means that, when `other` is this content, push_back cannot
  // reallocate under `more` and the parts are appended exactly once.
  parts.reserve(parts.size() + more.size());
  const size_t n = more.size();
  for (size_t i = 0; i < n; ++i) parts.push_back(more[i]);
}

// Indices count every part. For example, [text, file] fails as part[1].
base::Result<base::Unit, std::string> RichContent::validate_text_or_image_only() const {
  if (is_text()) return base::Unit{};
  const Parts& parts = as_parts();
  for (size_t i = 0; i < parts.size(); ++i) {
    const auto kind = parts[i].kind();
    if (kind == RichContentPart::Kind::kText || kind == RichContentPart::Kind::kImageUrl) continue;
    return base::err("part[" + std::to_string(i) + "] has unsupported media type `" +
                     std::string(parts[i].tag()) + "`; only text and image parts are allowed");
  }
  return base::Unit{};
}

std::string RichContent::id() const { return content_id::of_json(*this); }

}  // namespace agent::completions::message::rich_content
