// RichContent: message content that may carry media: one text, or an ordered
// list of content parts.
//
// Read untagged from the whole value: a string gives Text (the empty string
// included), else a list whose every item reads as a RichContentPart gives
// Parts (an empty list included); anything else fails with "data did not
// match any variant of untagged enum RichContent", the inner reason dropped.
// Bytes are no text: they read as the list of their byte values, which no
// alternative takes.
// Written as the plain string or the list of part objects, with no tag.
//
// A plain value: it owns its string or its parts; copies are deep.
//
// The canonical form (prepare): Text is left as it is; Parts holds no empty
// part (RichContentPart::is_empty), no image detail "auto", no file field
// holding the empty string, no two adjacent text parts, and is never exactly
// one text part (that becomes Text). Identifiers are taken of canonical values.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "lib/base/result.hpp"
#include "lib/record/record.hpp"
#include "src/agent/completions/message/rich_content/rich_content_part.hpp"

namespace agent::completions::message::rich_content {

struct RichContent {
  using Parts = std::vector<RichContentPart>;
  // ORDER RichContentKind: the reader's attempts and the random kind draw.
  enum class Kind : uint8_t { kText, kParts };

  std::variant<std::string, Parts> value;
  static constexpr auto union_form =
      record::untagged<2>("RichContent").capturing_bytes_as_integers();

  static RichContent text(std::string t) {
    return {decltype(value)(std::in_place_index<0>, std::move(t))};
  }
  static RichContent parts(Parts p) {
    return {decltype(value)(std::in_place_index<1>, std::move(p))};
  }
  Kind kind() const { return static_cast<Kind>(value.index()); }
  bool is_text() const { return value.index() == 0; }
  // Requires: the matching kind.
  const std::string& as_text() const { return std::get<0>(value); }
  const Parts& as_parts() const { return std::get<1>(value); }
  Parts& as_parts() { return std::get<1>(value); }

  // A text of length zero, or no parts.
  bool is_empty() const;

  // Brings the content into its canonical form, in place; moves parts, never
  // copies them. Applying it twice changes nothing more.
  void prepare();

  // Appends `other` (never changed): text + text joins the texts; parts +
  // parts appends copies of the other's parts; parts + text appends one text
  // part; text + parts gives [text part, copies of the other's parts]. Nothing
  // is canonicalised or skipped.
  void push(const RichContent& other);

  // Success for text and image parts only; otherwise the first other part's
  // "part[i] has unsupported media type `tag`; only text and image parts are
  // allowed", counting every part from 0.
  base::Result<base::Unit, std::string> validate_text_or_image_only() const;

  // The content identifier of the value as it stands (callers prepare first).
  std::string id() const;

  friend bool operator==(const RichContent&, const RichContent&) = default;
};

}  // namespace agent::completions::message::rich_content
