// SimpleContent: text-only message content, the content of developer and
// system messages: one text, or an ordered list of text parts.
//
// Read untagged from the whole value: a string gives Text (the empty string
// included), else a list whose every item reads as a SimpleContentPart gives
// Parts (an empty list included); anything else fails with "data did not
// match any variant of untagged enum SimpleContent", the inner reason dropped.
// The two forms are distinct values ("ab" is not [a, b]) until prepared.
//
// SimpleContentPart: tagged by "type" with the one kind "text" {text}; read
// from a map (the "type" entry taken out wherever it stands, unknown keys
// dropped) or from a sequence ["text", text]; written {"type":"text","text":..}.
//
// Plain values owning their texts; copies are deep.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "lib/record/record.hpp"

namespace agent::completions::message::simple_content {

struct SimpleContentPart {
  struct Text {
    std::string text;
    static constexpr std::string_view record_name = "SimpleContentPart::Text";
    static constexpr bool struct_variant = true;
    static constexpr auto fields = record::fields(record::field<&Text::text>("text"));
    friend bool operator==(const Text&, const Text&) = default;
  };

  std::variant<Text> value;
  static constexpr auto union_form = record::tagged("type", "SimpleContentPart", "text");

  static SimpleContentPart text_part(std::string t) { return {Text{std::move(t)}}; }
  const std::string& text() const { return std::get<Text>(value).text; }
  std::string& text() { return std::get<Text>(value).text; }

  friend bool operator==(const SimpleContentPart&, const SimpleContentPart&) = default;
};

struct SimpleContent {
  using Parts = std::vector<SimpleContentPart>;
  // ORDER SimpleContentKind: the reader's attempts and the random form draw.
  enum class Kind : uint8_t { kText, kParts };

  std::variant<std::string, Parts> value;
  static constexpr auto union_form =
      record::untagged<2>("SimpleContent").capturing_bytes_as_integers();

  static SimpleContent text(std::string t) {
    return {decltype(value)(std::in_place_index<0>, std::move(t))};
  }
  static SimpleContent parts(Parts p) {
    return {decltype(value)(std::in_place_index<1>, std::move(p))};
  }
  Kind kind() const { return static_cast<Kind>(value.index()); }
  bool is_text() const { return value.index() == 0; }
  // Requires: the matching kind.
  const std::string& as_text() const { return std::get<0>(value); }
  const Parts& as_parts() const { return std::get<1>(value); }

  // The canonical form, in place: Parts becomes Text holding every part's
  // text joined with no separator (no parts: the empty text); Text is left as
  // it is. Afterwards the content is always Text.
  void prepare();

  // Appends `other` (never changed): text + text joins the texts; text +
  // parts gives [a part holding the former text (even when empty), copies of
  // the other's parts]; parts + parts appends copies; parts + text appends
  // one part holding the other's text. Nothing is canonicalised.
  void push(const SimpleContent& other);

  friend bool operator==(const SimpleContent&, const SimpleContent&) = default;
};

}  // namespace agent::completions::message::simple_content
