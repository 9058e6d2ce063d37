/*
 * Tests InputValue: reading it from JSON and from record content, writing it back as JSON text and
 * as a document, deep cloning, and deep or wide inputs. The local from_json helper returns either
 * the written form or "error: " plus the message, so each case compares a single string. The rows
 * show that content parts are tried before plain objects and arrays, that null is rejected at any
 * depth, and that object keys keep their input order.
 */
#include "src/functions/expression/input_value.hpp"

#include <cmath>
#include <limits>

#include "lib/json/write.hpp"
#include "tests/cpp/functions/test_support.hpp"

namespace {

using functions::expression::input_value::InputValue;
using functions_test::Case;
using Kind = InputValue::Kind;

// The one message every unreadable input yields here: nulls, rejected byte strings and maps with
// non-string keys.
constexpr std::string_view kNoMatch =
    "error: data did not match any variant of untagged enum InputValue";

// Expects valid JSON text. Returns the written form of the converted value, or the conversion
// error prefixed with "error: ".
std::string from_json(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.ok()) << text;
  auto r = InputValue::from_json(v.value());
  if (!r.ok()) return "error: " + r.error().message;
  return r.value().to_json();
}

// Worked cases: 18446744073709551615 does not fit an i64, so it comes back as the float
// 1.8446744073709552e+19, while "3.0" keeps its decimal point. A two-string array ["text","hi"]
// reads as a text part, and a null file_id disappears from the written form. An object without the
// fields a part needs stays a plain object.
TEST(InputValue, ReadsKindsInOrder) {
  const Case cases[] = {
      {"3", "3"},
      {"-3", "-3"},
      {"3.0", "3.0"},
      {"9223372036854775807", "9223372036854775807"},
      {"18446744073709551615", "1.8446744073709552e+19"},
      {"true", "true"},
      {R"("s")", R"("s")"},
      {"{}", "{}"},
      {"[]", "[]"},
      {R"({"b":1,"a":[2,{"c":false}]})", R"({"b":1,"a":[2,{"c":false}]})"},
      // Content parts first; unknown keys dropped.
      {R"({"type":"text","text":"hi","x":1})", R"({"type":"text","text":"hi"})"},
      {R"(["text","hi"])", R"({"type":"text","text":"hi"})"},
      {R"({"text":"hi","type":1,"image_url":{"url":"u"}})",
       R"({"type":"image_url","image_url":{"url":"u"}})"},
      {R"({"type":"image_url","image_url":{"url":"u","detail":"high"}})",
       R"({"type":"image_url","image_url":{"url":"u","detail":"high"}})"},
      {R"({"type":"input_video","video_url":{"url":"u"}})",
       R"({"type":"input_video","video_url":{"url":"u"}})"},
      {R"({"type":"video_url","video_url":{"url":"u"}})",
       R"({"type":"video_url","video_url":{"url":"u"}})"},
      {R"({"type":"file","file":{"filename":"f","file_id":null}})",
       R"({"type":"file","file":{"filename":"f"}})"},
      {R"({"type":"input_audio","input_audio":["d","mp3"]})",
       R"({"type":"input_audio","input_audio":{"data":"d","format":"mp3"}})"},
      // Not parts: then objects and arrays.
      {R"({"type":"text"})", R"({"type":"text"})"},
      {R"({"type":"text","text":5})", R"({"type":"text","text":5})"},
      {R"({"type":"input_video","input_video":{"url":"u"}})",
       R"({"type":"input_video","input_video":{"url":"u"}})"},
      {R"({"type":"image_url","image_url":{"detail":"low"}})",
       R"({"type":"image_url","image_url":{"detail":"low"}})"},
      {R"({"type":"image_url","image_url":{"url":"u","detail":"LOW"}})",
       R"({"type":"image_url","image_url":{"url":"u","detail":"LOW"}})"},
      {R"({"type":6,"file":{}})", R"({"type":6,"file":{}})"},
      {R"(["text"])", R"(["text"])"},
      {R"(["text","a","b"])", R"(["text","a","b"])"},
      // No null anywhere.
      {"null", kNoMatch},
      {R"({"a":null})", kNoMatch},
      {"[1,null]", kNoMatch},
      {R"({"type":"text","text":null})", kNoMatch},
  };
  // Each case prints its input on mismatch.
  for (const auto& c : cases) EXPECT_EQ(from_json(c.input), c.expected) << c.input;
}

// One past the i64 maximum becomes kNumber, while the i64 minimum stays kInteger. "1.0" is a
// number, not an integer.
TEST(InputValue, KindsOfNumbers) {
  // Assumes the text parses and converts; there are no error checks.
  auto kind = [](std::string_view text) {
    return InputValue::from_json(json::parse(text).value()).value().kind();
  };
  EXPECT_EQ(kind("1"), Kind::kInteger);
  EXPECT_EQ(kind("1.0"), Kind::kNumber);
  EXPECT_EQ(kind("-9223372036854775808"), Kind::kInteger);
  EXPECT_EQ(kind("9223372036854775808"), Kind::kNumber);
  EXPECT_EQ(kind("true"), Kind::kBoolean);
  EXPECT_EQ(kind(R"({"type":"text"})"), Kind::kObject);
  EXPECT_EQ(kind(R"(["text","x"])"), Kind::kRichContentPart);
}

// Byte content is expected to read as a string only in the first case, where the same bytes come
// back. The lone byte and the surrogate fail with the no-match message.
TEST(InputValue, BytesReadAsTextOnlyWhenValidUtf8) {
  using record::Content;
  auto read = [](Content c) {
    auto r = record::from_content<InputValue>(c);
    return r.ok() ? r.value().to_json() : "error: " + r.error().message;
  };
  EXPECT_EQ(read(Content(record::Bytes{"h\xC3\xA9"})), "\"h\xC3\xA9\"");
  EXPECT_EQ(read(Content(record::Bytes{"\xC3"})), kNoMatch);
  EXPECT_EQ(read(Content(record::Bytes{"\xED\xA0\x80"})), kNoMatch);  // a surrogate
  // A bytes key is no object key.
  record::ContentMap m;
  // The value is fine, yet the whole map fails because its key is bytes.
  m.emplace_back(Content(record::Bytes{"a"}), Content(uint64_t{1}));
  EXPECT_EQ(read(Content(std::move(m))), kNoMatch);
}

// NaN and infinity are written as null. The double 1.0 keeps its decimal point while the integer
// -2 does not, and the insertion order b, a, c survives.
TEST(InputValue, WrittenForms) {
  InputValue::Object object;
  object.set("b", InputValue{std::nan("")});
  object.set("a", InputValue{std::numeric_limits<double>::infinity()});
  object.set("c", InputValue{InputValue::Array{InputValue{1.0}, InputValue{int64_t{-2}}}});
  InputValue value{object};
  EXPECT_EQ(value.to_json(), R"({"b":null,"a":null,"c":[1.0,-2]})");
  // The document form keeps the entry order (the engine sorts on building)
  // and has null for non-finite numbers.
  EXPECT_EQ(json::to_compact(value.to_document()), R"({"b":null,"a":null,"c":[1.0,-2]})");
  // Unlike both JSON forms, record::to_value keeps NaN as an f64 rather than null.
  json::Value python_like = record::to_value(value);
  ASSERT_TRUE(python_like.as_object().find("b")->is_f64());
  EXPECT_TRUE(std::isnan(python_like.as_object().find("b")->as_f64()));

  // A file part with an empty file object writes back unchanged.
  auto part = functions_test::read<InputValue>(R"({"type":"file","file":{}})");
  EXPECT_EQ(json::to_compact(part.to_document()), R"({"type":"file","file":{}})");
}

// The copy's "a" is replaced, and the original's nested array and object stay intact, so the clone
// shares no nested value.
TEST(InputValue, CloneIsDeep) {
  auto original = functions_test::read<InputValue>(R"({"a":[1,{"b":"c"}]})");
  InputValue copy = original.clone();
  std::get<InputValue::Object>(copy.value).set("a", InputValue{false});
  EXPECT_EQ(original.to_json(), R"({"a":[1,{"b":"c"}]})");
  EXPECT_EQ(copy.to_json(), R"({"a":false})");
}

// A 250-level nesting of objects whose "type" is "x", which is no part kind, so each level reads
// as a plain object and the written form equals the input.
TEST(InputValue, DeepAndWideValues) {
  // Nested as deep as the JSON parser allows, each level read once.
  std::string deep;
  for (int i = 0; i < 250; ++i) deep += R"({"type":"x","v":[)";
  deep += "1";
  for (int i = 0; i < 250; ++i) deep += "]}";
  EXPECT_EQ(from_json(deep), deep);

  // A wide object reads in linear time, keys kept in order.
  record::ContentMap wide;
  constexpr int kKeys = 100000;
  for (int i = 0; i < kKeys; ++i) {
    wide.emplace_back(record::Content("k" + std::to_string(i)), record::Content(uint64_t(i)));
  }
  // A duplicate "k5" with a later value: the entry count stays at 100000, and "k5" keeps its first
  // position but takes the later value true.
  wide.emplace_back(record::Content(std::string("k5")), record::Content(true));
  auto r = record::from_content<InputValue>(record::Content(std::move(wide)));
  ASSERT_TRUE(r.ok());
  const auto& object = std::get<InputValue::Object>(r.value().value);
  ASSERT_EQ(object.entries.size(), size_t{kKeys});
  EXPECT_EQ(object.entries[5].first, "k5");
  EXPECT_EQ(record::to_json(object.entries[5].second), "true");
}

}  // namespace
