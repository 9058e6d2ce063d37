/*
 * Tests how rich content parts and their media records are read, written and drawn at random.
 * Table cases go through record_tables::round_trip, which yields the written JSON or "error: "
 * with the read error, so successes and failures share one table. Detail keys that have no JSON
 * text are built directly as record maps and read with from_content. The random cases pin which
 * part each fixed byte list yields.
 */
#include "src/agent/completions/message/rich_content/rich_content_part.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "src/random_values.hpp"
#include "tests/cpp/record_tables.hpp"

namespace {

using record_tables::Case;
using record_tables::round_trip;

namespace rc = agent::completions::message::rich_content;

// A detail may be a name, or a one-entry map whose key names it and whose value must be null; a
// bare number or a list is refused. Unknown keys are ignored even when they hold a map. The
// positional form needs both fields, and the second may be null.
TEST(MediaRecords, ReadAndWrite) {
  const Case image[] = {
      {R"({"url":"u","detail":null})", R"({"url":"u"})"},
      {R"({"detail":"auto","url":"","x":[1]})", R"({"url":"","detail":"auto"})"},
      {R"(["u","low"])", R"({"url":"u","detail":"low"})"},
      {R"(["u",null])", R"({"url":"u"})"},
      {R"(["u"])", "error: invalid length 1, expected struct ImageUrl with 2 elements"},
      {R"(["u",null,1])", "error: invalid length 3, expected 2 elements in sequence"},
      {R"({"url":"u","detail":"LOW"})",
       "error: unknown variant `LOW`, expected one of `auto`, `low`, `high`"},
      {R"({"url":"u","detail":{"low":null}})", R"({"url":"u","detail":"low"})"},
      {R"({"url":"u","detail":{}})", "error: invalid value: map, expected map with a single key"},
      // A bare position number is not a detail; only the map form's key may be one.
      {R"({"url":"u","detail":1})", "error: invalid type: integer `1`, expected string or map"},
      {R"({"url":"u","detail":null,"x":{"low":1}})", R"({"url":"u"})"},
      {R"({"url":"u","detail":{"low":1}})", "error: invalid type: integer `1`, expected unit"},
      {R"({"url":"u","detail":[]})", "error: invalid type: sequence, expected string or map"},
      {R"("u")", "error: invalid type: string \"u\", expected struct ImageUrl"},
      {R"({"detail":"low"})", "error: missing field `url`"},
  };
  for (const auto& c : image) EXPECT_EQ(round_trip<rc::ImageUrl>(c.input), c.expected) << c.input;

  const Case others[] = {
      {R"({})", "error: missing field `data`"},
      {R"({"data":""})", "error: missing field `format`"},
      {R"({"data":"","format":""})", R"({"data":"","format":""})"},
  };
  for (const auto& c : others) {
    EXPECT_EQ(round_trip<rc::InputAudio>(c.input), c.expected) << c.input;
  }
  EXPECT_EQ(round_trip<rc::VideoUrl>(R"(["v"])"), R"({"url":"v"})");
  EXPECT_EQ(round_trip<rc::VideoUrl>(R"(["v","w"])"),
            "error: invalid length 2, expected 1 element in sequence");
  // Every File field is optional, so an empty map and four nulls both read. Written keys follow a
  // fixed order, file_data before file_url, whatever the input order.
  EXPECT_EQ(round_trip<rc::File>("{}"), "{}");
  EXPECT_EQ(round_trip<rc::File>("[null,null,null,null]"), "{}");
  EXPECT_EQ(round_trip<rc::File>(R"(["a","b"])"),
            "error: invalid length 2, expected struct File with 4 elements");
  EXPECT_EQ(round_trip<rc::File>(R"({"file_url":"u","file_data":"d"})"),
            R"({"file_data":"d","file_url":"u"})");
}

// Keys of the detail's one-entry map and bare values that JSON text cannot
// hold: position numbers and bytes.
TEST(MediaRecords, DetailKeys) {
  using record::Content;
  // Builds the url-and-detail map by hand and reads it with from_content, returning the written
  // JSON or the error text in the same way as round_trip.
  auto image = [](Content detail) {
    record::ContentMap m;
    m.emplace_back(Content(std::string("url")), Content(std::string("u")));
    m.emplace_back(Content(std::string("detail")), std::move(detail));
    auto r = record::from_content<rc::ImageUrl>(Content(std::move(m)));
    return r.ok() ? record::to_json(r.value()) : "error: " + r.error().message;
  };
  // The value is a default Content, which the reader accepts as the null a map-form detail needs,
  // as the passing cases show.
  auto one_entry = [](Content key) {
    record::ContentMap m;
    m.emplace_back(std::move(key), Content());
    return Content(std::move(m));
  };
  // The error for 3 lists auto, low, high, so a key number picks by that order: 2 is high and 3 is
  // out of range.
  EXPECT_EQ(image(one_entry(Content(uint64_t{2}))), R"({"url":"u","detail":"high"})");
  EXPECT_EQ(image(one_entry(Content(uint64_t{3}))),
            "error: invalid value: integer `3`, expected variant index 0 <= i < 3");
  EXPECT_EQ(image(one_entry(Content(record::Bytes{"low"}))), R"({"url":"u","detail":"low"})");
  // Byte keys are read as text, and bytes that are not valid UTF-8 appear in the error as the
  // replacement character.
  EXPECT_EQ(image(one_entry(Content(record::Bytes{"\xffx"}))),
            "error: unknown variant `\xEF\xBF\xBDx`, expected one of `auto`, `low`, `high`");
  EXPECT_EQ(image(one_entry(Content(true))),
            "error: invalid type: boolean `true`, expected variant identifier");
  // Bytes and numbers are accepted only as the map key, never as the bare detail.
  EXPECT_EQ(image(Content(record::Bytes{"low"})),
            "error: invalid type: byte array, expected string or map");
  EXPECT_EQ(image(Content(uint64_t{0})),
            "error: invalid type: integer `0`, expected string or map");
}

// The type may be the tag text or its variant number: 1 gives image_url. The failing inputs
// include a wrong payload key, a missing payload, wrong positional lengths, a wrong-case tag, a
// missing type and a bare string.
TEST(RichContentPart, ReadAndWrite) {
  const Case cases[] = {
      {R"({"text":"a","type":"text","extra":1})", R"({"type":"text","text":"a"})"},
      {R"(["text","hello"])", R"({"type":"text","text":"hello"})"},
      {R"({"type":"input_video","video_url":{"url":"u"}})",
       R"({"type":"input_video","video_url":{"url":"u"}})"},
      {R"({"type":"video_url","video_url":{"url":"u"}})",
       R"({"type":"video_url","video_url":{"url":"u"}})"},
      {R"({"type":"file","file":{}})", R"({"type":"file","file":{}})"},
      {R"({"type":1,"image_url":{"url":"u"}})", R"({"type":"image_url","image_url":{"url":"u"}})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round_trip<rc::RichContentPart>(c.input), c.expected) << c.input;
  }
  const std::string_view failing[] = {
      R"({"type":"input_video","input_video":{"url":"u"}})",
      R"({"type":"file"})",
      R"(["text"])",
      R"(["text","a","b"])",
      R"({"type":6,"file":{}})",
      R"({"type":"Text","text":"a"})",
      R"({"text":"a"})",
      R"("text")",
  };
  for (auto input : failing) {
    // rfind from position 0 can only match at the start, so this checks that the result begins
    // with "error: ".
    EXPECT_EQ(round_trip<rc::RichContentPart>(input).rfind("error: ", 0), 0u) << input;
  }
}

// The byte lists pin which part each input yields, and that an empty input gives an empty text
// part; changing how the kind or its fields are drawn changes these outputs.
TEST(RichContentPart, RandomDrawOrders) {
  auto drawn = [](std::vector<uint8_t> bytes) {
    rng::Unstructured u(bytes);
    auto r = record::draw<rc::RichContentPart>(u);
    EXPECT_TRUE(r.ok());
    return record::to_json(r.value());
  };
  EXPECT_EQ(drawn({}), R"({"type":"text","text":""})");
  EXPECT_EQ(drawn({0x00, 0x00, 0x00, 0x80}), R"({"type":"input_video","video_url":{"url":""}})");
  EXPECT_EQ(drawn({0x56, 0x55, 0x55, 0xD5}), R"({"type":"file","file":{}})");
  EXPECT_EQ(drawn({0x55, 0x55, 0x55, 0xD5}), R"({"type":"video_url","video_url":{"url":""}})");
  // Image: url "" (its length byte 0 taken off the end), then a detail of
  // kind 2 of 3 ("high").
  EXPECT_EQ(drawn({0x00, 0x00, 0x00, 0x30, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}),
            R"({"type":"image_url","image_url":{"url":"","detail":"high"}})");
  // One byte left: the 32-bit draw uses it as its low byte, so kind 0.
  EXPECT_EQ(drawn({0xFF}), R"({"type":"text","text":""})");
}

}  // namespace
