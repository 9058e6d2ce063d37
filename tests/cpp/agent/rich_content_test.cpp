// RichContent: reading and writing, canonical form, merging, the text-and-
// image rule, content identifiers and random draws.
#include "src/agent/completions/message/rich_content/rich_content.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/content_id.hpp"
#include "src/random_values.hpp"
#include "tests/cpp/record_tables.hpp"

namespace {

using record_tables::Case;

namespace rc = agent::completions::message::rich_content;

// Pointers to the RichContent instances of the shared helpers, so the tests below can call read
// and round_trip with no template argument.
constexpr auto read = &record_tables::read<rc::RichContent>;
constexpr auto round_trip = &record_tables::round_trip<rc::RichContent>;

TEST(RichContent, ReadAndWrite) {
  const Case cases[] = {
      {R"("")", R"("")"},
      {R"([])", R"([])"},
      {R"("hi\u0000")", R"("hi\u0000")"},
      {R"([{"type":"text","text":"a","extra":1}])", R"([{"type":"text","text":"a"}])"},
      {R"([["text","hello"],{"type":4,"video_url":["v"]}])",
       R"([{"type":"text","text":"hello"},{"type":"video_url","video_url":{"url":"v"}}])"},
      {R"([{"video_url":{"url":"u"},"type":"input_video"}])",
       R"([{"type":"input_video","video_url":{"url":"u"}}])"},
      {R"([{"type":"image_url","image_url":{"url":"u","detail":"auto"}},{"type":"file","file":{}}])",
       R"([{"type":"image_url","image_url":{"url":"u","detail":"auto"}},{"type":"file","file":{}}])"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip(c.input), c.expected) << c.input;

  const std::string_view failing[] = {
      "5",
      "null",
      "true",
      R"({"type":"text","text":"a"})",
      R"([{"type":"text","text":"a"},5])",
      R"([{"type":"text","text":"a"},"x"])",
      R"([{"type":"Text","text":"a"}])",
      R"(["text","hello"])",
      R"([{"type":"input_video","input_video":{"url":"u"}}])",
  };
  for (auto input : failing) {
    EXPECT_EQ(round_trip(input),
              "error: data did not match any variant of untagged enum RichContent")
        << input;
  }
}

// prepare drops empty parts: an empty text, an image with an empty url and detail auto, audio with
// empty data and format, a video with an empty url, and a file whose only field is empty. It also
// drops the detail auto and empty file fields from the parts it keeps. It joins neighbouring texts
// even across dropped parts and turns an all-text result into one string. A list left with nothing
// stays [] rather than "", and whitespace is kept. Example: a, empty video, b, image x, c gives
// "ab", the image, "c".
TEST(RichContent, Prepare) {
  const Case cases[] = {
      {R"("")", R"("")"},
      {R"(" a ")", R"(" a ")"},
      {R"([])", R"([])"},
      {R"([{"type":"text","text":""}])", R"([])"},
      {R"([{"type":"text","text":"a"}])", R"("a")"},
      {R"([{"type":"text","text":"a"},{"type":"text","text":"b"}])", R"("ab")"},
      {R"([{"type":"text","text":" "}])", R"(" ")"},
      // Parts that stay, and the detail "auto" dropped.
      {R"([["text","a"],["image_url",{"url":"x"}],["text","b"]])",
       R"([{"type":"text","text":"a"},{"type":"image_url","image_url":{"url":"x"}},{"type":"text","text":"b"}])"},
      {R"([["image_url",{"url":"x","detail":"auto"}]])",
       R"([{"type":"image_url","image_url":{"url":"x"}}])"},
      {R"([["image_url",{"url":"","detail":"low"}]])",
       R"([{"type":"image_url","image_url":{"url":"","detail":"low"}}])"},
      {R"([["image_url",{"url":"","detail":"auto"}]])", R"([])"},
      // An empty part between texts does not separate them.
      {R"([["text","a"],["image_url",{"url":"","detail":"auto"}],["text","b"]])", R"("ab")"},
      {R"([["input_audio",{"data":"","format":"mp3"}]])",
       R"([{"type":"input_audio","input_audio":{"data":"","format":"mp3"}}])"},
      {R"([["input_audio",{"data":"","format":""}],["text","t"]])", R"("t")"},
      {R"([["file",{"file_id":""}]])", R"([])"},
      {R"([["file",{"file_id":"","filename":"f"}]])",
       R"([{"type":"file","file":{"filename":"f"}}])"},
      {R"([["text","a"],["input_video",{"url":""}],["text","b"],["image_url",{"url":"x"}],["text","c"]])",
       R"([{"type":"text","text":"ab"},{"type":"image_url","image_url":{"url":"x"}},{"type":"text","text":"c"}])"},
      {R"([["video_url",{"url":""}],["image_url",{"url":"x"}],["text",""],["text","c"],["text","d"]])",
       R"([{"type":"image_url","image_url":{"url":"x"}},{"type":"text","text":"cd"}])"},
  };
  for (const auto& c : cases) {
    rc::RichContent content = read(c.input);
    content.prepare();
    EXPECT_EQ(record::to_json(content), c.expected) << c.input;
    // A prepared copy is prepared again and compared with operator==, so prepare must be
    // idempotent.
    rc::RichContent again = content;
    again.prepare();
    EXPECT_EQ(again, content) << "not idempotent: " << c.input;
  }
}

// Two strings concatenate. Otherwise the result is in parts form: a string side, even an empty
// one, becomes a text part, and an empty list adds nothing. b is compared with its earlier copy to
// show that push leaves it unchanged.
TEST(RichContent, Push) {
  struct PushCase {
    std::string_view a, b, expected;
  };
  const PushCase cases[] = {
      {R"("a")", R"("b")", R"("ab")"},
      {R"("")", R"([["image_url",{"url":"x"}]])",
       R"([{"type":"text","text":""},{"type":"image_url","image_url":{"url":"x"}}])"},
      {R"([["image_url",{"url":"x"}]])", R"("")",
       R"([{"type":"image_url","image_url":{"url":"x"}},{"type":"text","text":""}])"},
      {R"([["image_url",{"url":"x"}]])", R"([])",
       R"([{"type":"image_url","image_url":{"url":"x"}}])"},
      {R"("a")", R"([])", R"([{"type":"text","text":"a"}])"},
      {R"([["text","a"]])", R"([["text","b"],["file",{}]])",
       R"([{"type":"text","text":"a"},{"type":"text","text":"b"},{"type":"file","file":{}}])"},
  };
  for (const auto& c : cases) {
    rc::RichContent a = read(c.a);
    const rc::RichContent b = read(c.b);
    const rc::RichContent b_before = b;
    a.push(b);
    EXPECT_EQ(record::to_json(a), c.expected) << c.a << " + " << c.b;
    EXPECT_EQ(b, b_before);
  }
  rc::RichContent self = read(R"([["text","a"],["text","b"]])");
  // Pushing a content onto itself appends its original two parts once, giving four.
  self.push(self);
  EXPECT_EQ(
      record::to_json(self),
      R"([{"type":"text","text":"a"},{"type":"text","text":"b"},{"type":"text","text":"a"},{"type":"text","text":"b"}])");
}

// A string, or a list of only text and image parts, passes. Otherwise the error names the first
// offending part by index and type, so in the fourth case the file at index 2 is reported and the
// audio at index 3 is not.
TEST(RichContent, TextOrImageOnly) {
  const Case cases[] = {
      {R"("anything")", ""},
      {R"([])", ""},
      {R"([["text","a"],["image_url",{"url":"x"}]])", ""},
      {R"([["text","t"],["image_url",{"url":"x"}],["file",{}],["input_audio",{"data":"","format":""}]])",
       "part[2] has unsupported media type `file`; only text and image parts are allowed"},
      {R"([["input_audio",{"data":"","format":""}]])",
       "part[0] has unsupported media type `input_audio`; only text and image parts are allowed"},
      {R"([["text","t"],["input_video",{"url":""}]])",
       "part[1] has unsupported media type `input_video`; only text and image parts are allowed"},
      {R"([["video_url",{"url":""}]])",
       "part[0] has unsupported media type `video_url`; only text and image parts are allowed"},
  };
  for (const auto& c : cases) {
    auto r = read(c.input).validate_text_or_image_only();
    // An ok result maps to the empty string, letting one table hold both outcomes.
    EXPECT_EQ(r.ok() ? std::string() : r.error(), c.expected) << c.input;
  }
}

// These fixed values pin the digest and its encoding. A content's identifier is of_bytes over its
// compact JSON, and digest exposes the 128-bit value as two 64-bit halves.
TEST(ContentId, KnownBytes) {
  // The bytes "abc" with quotes: a text content holding abc.
  EXPECT_EQ(content_id::of_bytes("\"abc\""), "2i2FvagGmaIDAKQIqMURJk");
  const auto d = content_id::digest("\"abc\"");
  EXPECT_EQ(d.high, 0x590cff53cfd11226u);
  EXPECT_EQ(d.low, 0x98f832b385c169a4u);
  EXPECT_EQ(read(R"("abc")").id(), "2i2FvagGmaIDAKQIqMURJk");
}

// The digits run 0-9, A-Z, a-z: 10 gives A, 36 gives a, 61 gives z and 62 carries to 10. The
// result is padded with leading zeros to 22 characters. Even all 128 bits set fit in 22 digits,
// since 62^22 exceeds 2^128.
TEST(ContentId, Base62) {
  struct B62 {
    uint64_t high, low;
    std::string_view expected;
  };
  const B62 cases[] = {
      {0, 0, "0000000000000000000000"},  {0, 61, "000000000000000000000z"},
      {0, 62, "0000000000000000000010"}, {0, 10, "000000000000000000000A"},
      {0, 36, "000000000000000000000a"}, {~0ull, ~0ull, "7n42DGM5Tflk9n8mt7Fhc7"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_id::base62({c.high, c.low}), c.expected);
}

// The identifier hashes the written form, so a two-part list differs from the string "ab" until
// prepare joins it. An unprepared empty string and empty list also get different identifiers.
TEST(ContentId, CanonicalFormsAgree) {
  const std::string text = read(R"("ab")").id();
  EXPECT_EQ(text.size(), 22u);
  // One text part and a plain text differ until prepared.
  rc::RichContent one_part = read(R"([["text","a"],["text","b"]])");
  EXPECT_NE(one_part.id(), text);
  one_part.prepare();
  EXPECT_EQ(one_part.id(), text);
  rc::RichContent auto_detail = read(R"([["image_url",{"url":"x","detail":"auto"}],["text",""]])");
  auto_detail.prepare();
  EXPECT_EQ(auto_detail.id(), read(R"([["image_url",["x",null]]])").id());
  EXPECT_NE(read(R"("")").id(), read("[]").id());
  EXPECT_EQ(read(R"("")").id().size(), 22u);
}

// The byte lists pin whether a string or a list of parts is drawn and what it holds; an empty
// input gives the empty string.
TEST(RichContent, RandomDraws) {
  auto drawn = [](std::vector<uint8_t> bytes) {
    rng::Unstructured u(bytes);
    auto r = record::draw<rc::RichContent>(u);
    EXPECT_TRUE(r.ok());
    return record::to_json(r.value());
  };
  EXPECT_EQ(drawn({}), R"("")");
  EXPECT_EQ(drawn({0xFF, 0xFF, 0xFF, 0x7F}), R"("")");
  // Kind 1 (parts); a list continuing once (odd byte) with a text part of
  // kind 0 whose string takes the length 2 from the last byte; then the list
  // ends (an even byte).
  EXPECT_EQ(drawn({0x00, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0x00, 0x00, 'h', 'i', 0x00, 0x02}),
            R"([{"type":"text","text":"hi"}])");
}

}  // namespace
