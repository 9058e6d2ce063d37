// Chat messages and text-only content: reading texts (objects, positional
// lists, repeated keys), writing, deep copies, SimpleContent's canonical form
// and merge, and the random tool message.
#include "src/agent/completions/message/message.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "src/agent/completions/message/simple_content.hpp"
#include "src/random_values.hpp"
#include "tests/cpp/record_tables.hpp"

namespace {

using record_tables::Case;
using record_tables::read;
using record_tables::round_trip;

namespace msg = agent::completions::message;
namespace sc = agent::completions::message::simple_content;

// Each case reads the input as a Message and writes it back as compact JSON. The expected texts
// show the writer's fixed key order: role first, then content, then the role's own optional keys.
// They also show which keys each role keeps. In the last case the role is a variant number. The
// reading errors list the roles as developer, system, user, assistant, tool, so 3 picks assistant.
TEST(Message, ReadAndWrite) {
  const Case cases[] = {
      {R"({"role":"user","content":"hi"})", R"({"role":"user","content":"hi"})"},
      // "role" may stand anywhere; it is written first.
      {R"({"content":"x","role":"system"})", R"({"role":"system","content":"x"})"},
      {R"({"role":"developer","content":[{"type":"text","text":"a"}],"name":"x"})",
       R"({"role":"developer","content":[{"type":"text","text":"a"}],"name":"x"})"},
      {R"({"role":"tool","content":"42","tool_call_id":"c1"})",
       R"({"role":"tool","content":"42","tool_call_id":"c1"})"},
      // Keys of other kinds and unknown keys are dropped.
      {R"({"role":"user","content":"x","tool_call_id":"c","extra":1})",
       R"({"role":"user","content":"x"})"},
      {R"({"role":"developer","content":"x","refusal":"r"})",
       R"({"role":"developer","content":"x"})"},
      // A null name is absent; an empty name stays present.
      {R"({"role":"user","content":"x","name":null})", R"({"role":"user","content":"x"})"},
      {R"({"role":"user","content":"x","name":""})", R"({"role":"user","content":"x","name":""})"},
      {R"({"role":"tool","content":"","tool_call_id":""})",
       R"({"role":"tool","content":"","tool_call_id":""})"},
      {R"({"role":"developer","content":[]})", R"({"role":"developer","content":[]})"},
      {R"({"role":"assistant"})", R"({"role":"assistant"})"},
      {R"({"role":"assistant","content":"a","reasoning":"r","tool_call_id":"x"})",
       R"({"role":"assistant","content":"a","reasoning":"r"})"},
      {R"({"role":"user","content":[{"type":"image_url","image_url":{"url":"u"}}]})",
       R"({"role":"user","content":[{"type":"image_url","image_url":{"url":"u"}}]})"},
      // The parts form of text-only content keeps its form until prepared.
      {R"({"role":"system","content":[{"text":"a","type":"text","x":0},["text","b"]]})",
       R"({"role":"system","content":[{"type":"text","text":"a"},{"type":"text","text":"b"}]})"},
      // Positional forms: the tag first, then every field, optional ones included.
      {R"(["user","hi",null])", R"({"role":"user","content":"hi"})"},
      {R"(["tool","r","c"])", R"({"role":"tool","content":"r","tool_call_id":"c"})"},
      {R"(["system",[["text","a"]],"n"])",
       R"({"role":"system","content":[{"type":"text","text":"a"}],"name":"n"})"},
      {R"(["assistant",null,null,null,null,null])", R"({"role":"assistant"})"},
      {R"({"role":3,"content":"x"})", R"({"role":"assistant","content":"x"})"},
  };
  // round_trip yields either the written JSON or "error: " followed by the read error, so one
  // string comparison covers both outcomes; streaming the input names the failing case.
  for (const auto& c : cases) {
    EXPECT_EQ(round_trip<msg::Message>(c.input), c.expected) << c.input;
  }
}

// Positional lengths count only the fields after the tag. ["user","hi"] holds one field where
// UserMessage wants two (content and name), hence "invalid length 1"; four items leave three
// fields, one too many. A missing content is reported before a missing tool_call_id, as the bare
// tool case shows. Every refused part or value inside text-only content gives the same
// untagged-enum message.
TEST(Message, ReadingErrors) {
  const Case cases[] = {
      {"5", "invalid type: integer `5`, expected internally tagged enum Message"},
      {R"("user")", "invalid type: string \"user\", expected internally tagged enum Message"},
      {R"({"content":"x"})", "missing field `role`"},
      {"[]", "missing field `role`"},
      {R"({"role":"Developer","content":"x"})",
       "unknown variant `Developer`, expected one of `developer`, `system`, `user`, "
       "`assistant`, `tool`"},
      {R"({"role":"user"})", "missing field `content`"},
      {R"({"role":"developer","name":"n"})", "missing field `content`"},
      {R"({"role":"tool","tool_call_id":"c"})", "missing field `content`"},
      {R"({"role":"tool","content":"x"})", "missing field `tool_call_id`"},
      {R"({"role":"tool"})", "missing field `content`"},
      {R"({"role":"user","content":"x","name":5})", "invalid type: integer `5`, expected a string"},
      {R"({"role":"tool","content":"x","tool_call_id":{}})",
       "invalid type: map, expected a string"},
      // Text-only content hides the reason a part was refused.
      {R"({"role":"developer","content":[{"type":"image_url","image_url":{"url":"u"}}]})",
       "data did not match any variant of untagged enum SimpleContent"},
      {R"({"role":"developer","content":[{"text":"a"}]})",
       "data did not match any variant of untagged enum SimpleContent"},
      {R"({"role":"system","content":null})",
       "data did not match any variant of untagged enum SimpleContent"},
      {R"({"role":"system","content":5})",
       "data did not match any variant of untagged enum SimpleContent"},
      {R"({"role":"user","content":null})",
       "data did not match any variant of untagged enum RichContent"},
      {R"(["user","hi"])", "invalid length 1, expected struct UserMessage with 2 elements"},
      {R"(["developer"])", "invalid length 0, expected struct DeveloperMessage with 2 elements"},
      {R"(["system","a"])", "invalid length 1, expected struct SystemMessage with 2 elements"},
      {R"(["tool","a"])", "invalid length 1, expected struct ToolMessage with 2 elements"},
      {R"(["user","hi",null,1])", "invalid length 3, expected 2 elements in sequence"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round_trip<msg::Message>(c.input), "error: " + std::string(c.expected)) << c.input;
  }
}

// The record map is built directly as an ordered list of key-value pairs, so the same key can
// appear twice. Reading must refuse it and name the repeated key, optional keys such as name and
// tool_call_id included.
TEST(Message, RepeatedKeysFail) {
  using record::Content;
  using record::ContentMap;
  // Wraps two strings as a string-keyed entry of the record map.
  auto entry = [](std::string k, std::string v) {
    return std::pair<Content, Content>(Content(std::move(k)), Content(std::move(v)));
  };
  const std::pair<ContentMap, std::string_view> cases[] = {
      {{entry("role", "user"), entry("content", "a"), entry("role", "user")},
       "duplicate field `role`"},
      {{entry("role", "user"), entry("content", "a"), entry("content", "b")},
       "duplicate field `content`"},
      {{entry("role", "system"), entry("content", "a"), entry("name", "n"), entry("name", "m")},
       "duplicate field `name`"},
      {{entry("role", "tool"), entry("content", "a"), entry("tool_call_id", "c"),
        entry("tool_call_id", "c")},
       "duplicate field `tool_call_id`"},
  };
  for (const auto& [map, expected] : cases) {
    // from_content reads the Message straight from the record value, with no JSON step.
    auto r = record::from_content<msg::Message>(Content(map));
    // ASSERT ends this case on an unexpected success, so error() is only read on a failed result;
    // the expected text is printed to show which case passed wrongly.
    ASSERT_FALSE(r.ok()) << expected;
    EXPECT_EQ(r.error().message, expected);
  }
}

// Both parts forms read back to the object form, and unknown keys are dropped. Only the tag text
// is accepted, so image_url is an unknown variant here. The positional form needs exactly one
// field after the tag: none gives length 0, two give length 2.
TEST(SimpleContentPart, ReadingErrors) {
  const Case cases[] = {
      {R"({"type":"text","text":"a","x":1})", R"({"type":"text","text":"a"})"},
      {R"(["text","a"])", R"({"type":"text","text":"a"})"},
      {"5", "error: invalid type: integer `5`, expected internally tagged enum SimpleContentPart"},
      {R"({"text":"a"})", "error: missing field `type`"},
      {"[]", "error: missing field `type`"},
      {R"({"type":"image_url","text":"a"})", "error: unknown variant `image_url`, expected `text`"},
      {R"({"type":"text"})", "error: missing field `text`"},
      {R"(["text"])",
       "error: invalid length 0, expected struct variant SimpleContentPart::Text with 1 element"},
      {R"(["text","a","b"])", "error: invalid length 2, expected 1 element in sequence"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round_trip<sc::SimpleContentPart>(c.input), c.expected) << c.input;
  }
}

// A list of messages is read element by element. The second element's unknown role is reported,
// and the third's missing role is never reached.
TEST(Message, ListsAndCopies) {
  EXPECT_EQ(round_trip<std::vector<msg::Message>>("[]"), "[]");
  EXPECT_EQ(
      round_trip<std::vector<msg::Message>>(
          R"([{"role":"user","content":"a"},{"role":"tool","content":[],"tool_call_id":"c"}])"),
      R"([{"role":"user","content":"a"},{"role":"tool","content":[],"tool_call_id":"c"}])");
  // The first failing message ends the read.
  EXPECT_EQ(round_trip<std::vector<msg::Message>>(
                R"([{"role":"user","content":"a"},{"role":"x"},{"content":"b"}])"),
            "error: unknown variant `x`, expected one of `developer`, `system`, `user`, "
            "`assistant`, `tool`");

  // Covers a present empty name, a parts-form content and an assistant with a tool call, all of
  // which must survive a read and a write unchanged.
  const std::string_view text =
      R"([{"role":"system","content":[{"type":"text","text":"a"}],"name":""},)"
      R"({"role":"user","content":[{"type":"text","text":"b"}]},)"
      R"({"role":"assistant","tool_calls":[{"type":"function","id":"i","function":{"name":"f","arguments":""}}]}])";
  const auto source = read<std::vector<msg::Message>>(text);
  // The copy must be independent of source: the steps below change a name and canonicalise two
  // messages in the copy, and source must still write the original text.
  auto copy = source;
  EXPECT_EQ(record::to_json(copy), text);
  // std::get throws unless the first message is a system message, which the text above makes it.
  std::get<msg::system_message::SystemMessage>(copy[0].value).name = "changed";
  copy[1].prepare();
  copy[2].prepare();
  EXPECT_EQ(record::to_json(source), text);
}

// prepare turns text-only content into its canonical plain string by joining the parts' texts, and
// an empty list becomes "". Preparing a second time must leave the result as it was.
TEST(SimpleContent, PrepareAndPush) {
  auto content = [](std::string_view json_text) { return read<sc::SimpleContent>(json_text); };
  const Case prepared[] = {
      {R"("")", R"("")"},
      {R"("ab")", R"("ab")"},
      {"[]", R"("")"},
      {R"([["text","a"],["text",""],["text","b"]])", R"("ab")"},
  };
  for (const auto& c : prepared) {
    auto v = content(c.input);
    v.prepare();
    EXPECT_EQ(record::to_json(v), c.expected) << c.input;
    v.prepare();
    EXPECT_EQ(record::to_json(v), c.expected) << c.input;
  }
  struct PushCase {
    std::string_view self;
    std::string_view other;
    std::string_view expected;
  };
  // Two strings concatenate. In every other case self ends in parts form: a plain string, even an
  // empty one, becomes a text part, and an empty list adds nothing but still turns a string into
  // parts.
  const PushCase pushes[] = {
      {R"("a")", R"("b")", R"("ab")"},
      {R"("")", R"([["text","b"]])", R"([{"type":"text","text":""},{"type":"text","text":"b"}])"},
      {R"("a")", "[]", R"([{"type":"text","text":"a"}])"},
      {R"([["text","a"]])", R"([["text","b"],["text","c"]])",
       R"([{"type":"text","text":"a"},{"type":"text","text":"b"},{"type":"text","text":"c"}])"},
      {"[]", R"("u")", R"([{"type":"text","text":"u"}])"},
  };
  for (const auto& c : pushes) {
    auto self = content(c.self);
    const auto other = content(c.other);
    // other is written before and after the push to show that push reads it without changing it.
    const std::string other_before = record::to_json(other);
    self.push(other);
    EXPECT_EQ(record::to_json(self), c.expected) << c.self << " + " << c.other;
    EXPECT_EQ(record::to_json(other), other_before);
  }
  // Appending a content to itself doubles it.
  auto twice = content(R"([["text","a"],["text","b"]])");
  // Pushing a content onto itself appends its two original parts once rather than looping, giving
  // four parts that prepare joins into "abab".
  twice.push(twice);
  twice.prepare();
  EXPECT_EQ(record::to_json(twice), R"("abab")");
}

// A ToolMessage is drawn from fixed byte lists. The expected texts pin the draw order, so changing
// how fields or lengths are drawn changes them.
TEST(ToolMessage, Random) {
  auto draw = [](std::vector<uint8_t> bytes) {
    rng::Unstructured u(bytes);
    auto r = record::draw<msg::tool_message::ToolMessage>(u);
    EXPECT_TRUE(r.ok());
    return record::to_json(r.value());
  };
  // With no bytes at all, every draw yields its empty value, so both strings come out empty.
  EXPECT_EQ(draw({}), R"({"content":"","tool_call_id":""})");
  // Content: kind draw below 2^31 (text) with an empty text (one byte left,
  // consumed as the length); then nothing is left for the identifier.
  EXPECT_EQ(draw({0, 0, 0, 0, 0}), R"({"content":"","tool_call_id":""})");
  // Content: a text "ab" (length 2 from the last byte); identifier "c"
  // (length 1 from the byte before).
  EXPECT_EQ(draw({0, 0, 0, 0, 'a', 'b', 'c', 1, 2}), R"({"content":"ab","tool_call_id":"c"})");
}

}  // namespace
