// The assistant turn and tool calls: reading texts, canonical form, fragment
// merging and completion, random fragments.
#include "src/agent/completions/message/assistant_message.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/random_values.hpp"
#include "tests/cpp/record_tables.hpp"

namespace {

using record_tables::Case;
using record_tables::read;
using record_tables::round_trip;

namespace am = agent::completions::message::assistant_message;

// Optional fields that are absent or null are both written as nothing, while empty texts and lists
// are kept; a tool call given by position is written back as a map.
TEST(AssistantMessage, Read) {
  // A tool call's type can be given as variant index 0 instead of "function", and its stray index
  // key is dropped; a positional message needs exactly five elements, with separate errors for
  // four and six.
  const Case cases[] = {
      {"{}", "{}"},
      {R"({"name":null,"refusal":null,"tool_calls":null,"other":[1]})", "{}"},
      {R"({"content":"","tool_calls":[],"reasoning":"r"})",
       R"({"content":"","tool_calls":[],"reasoning":"r"})"},
      {R"({"tool_calls":[["function","call_1",["f","{}"]]]})",
       R"({"tool_calls":[{"type":"function","id":"call_1","function":{"name":"f","arguments":"{}"}}]})"},
      {R"({"tool_calls":[{"index":3,"type":0,"id":"c","function":{"name":"f","arguments":""}}]})",
       R"({"tool_calls":[{"type":"function","id":"c","function":{"name":"f","arguments":""}}]})"},
      {R"({"content":5})", "error: data did not match any variant of untagged enum RichContent"},
      {R"(["c",null,null,null,null])", R"({"content":"c"})"},
      {R"([null,null,null,null])",
       "error: invalid length 4, expected struct AssistantMessage with 5 elements"},
      {R"([null,null,null,null,null,null])",
       "error: invalid length 6, expected 5 elements in sequence"},
      {"3", "error: invalid type: integer `3`, expected struct AssistantMessage"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round_trip<am::AssistantMessage>(c.input), c.expected) << c.input;
  }
}

// type is checked first, so a map or empty sequence without it fails on type, while
// {"type":"function"} fails on id; the integer 1 is out of range because only index 0 exists.
TEST(AssistantToolCall, Read) {
  // In sequence form the first element is the tag, so ["function","c"] leaves one element for the
  // two-field Function variant.
  const Case cases[] = {
      {R"({"id":"c","function":{"name":"f","arguments":"{}"}})", "error: missing field `type`"},
      {R"({"type":"Function","id":"c","function":{"name":"f","arguments":"{}"}})",
       "error: unknown variant `Function`, expected `function`"},
      {R"({"type":1,"id":"c","function":{"name":"f","arguments":"{}"}})",
       "error: invalid value: integer `1`, expected variant index 0 <= i < 1"},
      {R"({"type":true})", "error: invalid type: boolean `true`, expected variant identifier"},
      {R"({"type":"function","function":{"name":"f","arguments":"{}"}})",
       "error: missing field `id`"},
      {R"({"type":"function"})", "error: missing field `id`"},
      {R"({"type":"function","id":"c","function":{"name":"f"}})",
       "error: missing field `arguments`"},
      {R"({"type":"function","id":"c","function":{"name":"f","arguments":null}})",
       "error: invalid type: unit value, expected a string"},
      {R"([])", "error: missing field `type`"},
      {R"(["function","c"])",
       "error: invalid length 1, expected struct variant AssistantToolCall::Function with 2 "
       "elements"},
      {R"(["function","c",["f"]])",
       "error: invalid length 1, expected struct AssistantToolCallFunction with 2 elements"},
      {R"("function")",
       "error: invalid type: string \"function\", expected internally tagged "
       "enum AssistantToolCall"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round_trip<am::AssistantToolCall>(c.input), c.expected) << c.input;
  }
}

// Repeated keys (JSON text cannot hold them: the parser keeps the last).
TEST(AssistantMessage, RepeatedKeys) {
  using record::Content;
  // ContentMap is a list of key/value pairs, so emplace_back keeps both copies of a repeated key
  // in order.
  auto map = [](std::vector<std::pair<std::string, Content>> entries) {
    record::ContentMap m;
    for (auto& [k, v] : entries) m.emplace_back(Content(k), std::move(v));
    return Content(std::move(m));
  };
  // A second name is rejected as a duplicate even though the first one is null.
  auto message = record::from_content<am::AssistantMessage>(
      map({{"name", Content()}, {"name", Content(std::string("b"))}}));
  ASSERT_FALSE(message.ok());
  EXPECT_EQ(message.error().message, "duplicate field `name`");
  // The tag key is checked as well: two equal type entries are still a duplicate.
  auto call = record::from_content<am::AssistantToolCall>(map(
      {{"type", Content(std::string("function"))}, {"type", Content(std::string("function"))}}));
  ASSERT_FALSE(call.ok());
  EXPECT_EQ(call.error().message, "duplicate field `type`");
}

// type accepts a string or a single-key map naming the variant, such as {"function":null}, and is
// written back as the string; a map with two keys, an integer or a sequence is rejected, and index
// must fit in u64.
TEST(AssistantToolCallDelta, Read) {
  // Positionally the fields are index, type, id and function, and the nested function delta takes
  // exactly two elements: name and arguments.
  const Case cases[] = {
      {R"({"index":0})", R"({"index":0})"},
      {R"({})", "error: missing field `index`"},
      {R"({"index":-1})", "error: invalid value: integer `-1`, expected u64"},
      {R"({"index":1,"type":{"function":null},"function":{}})",
       R"({"index":1,"type":"function","function":{}})"},
      {R"({"index":1,"type":"Function"})",
       "error: unknown variant `Function`, expected `function`"},
      {R"({"index":1,"type":{"function":null,"x":null}})",
       "error: invalid value: map, expected map with a single key"},
      {R"({"index":1,"type":0})", "error: invalid type: integer `0`, expected string or map"},
      {R"({"index":1,"type":[]})", "error: invalid type: sequence, expected string or map"},
      {R"([2,null,"c",[null,"x"]])", R"({"index":2,"id":"c","function":{"arguments":"x"}})"},
      {R"([2,null,"c",[null,"x",null]])",
       "error: invalid length 3, expected 2 elements in sequence"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round_trip<am::AssistantToolCallDelta>(c.input), c.expected) << c.input;
  }
}

// prepare removes empty content, name, refusal, tool_calls and reasoning but keeps whitespace-only
// text; text parts are concatenated, and a list of only empty parts disappears.
TEST(AssistantMessage, Prepare) {
  // A tool call whose id, name and arguments are all empty is removed; arguments "{}" or id "b"
  // keeps a call, even when its other texts are empty.
  const Case cases[] = {
      {R"({"content":"","name":"","refusal":"","tool_calls":[],"reasoning":""})", "{}"},
      {R"({"name":" ","refusal":" ","reasoning":" "})",
       R"({"name":" ","refusal":" ","reasoning":" "})"},
      {R"({"content":[["text",""]]})", "{}"},
      {R"({"content":[["text","a"],["text","b"]]})", R"({"content":"ab"})"},
      {R"({"tool_calls":[["function","",["",""]]]})", "{}"},
      {R"({"tool_calls":[["function","",["","{}"]]]})",
       R"({"tool_calls":[{"type":"function","id":"","function":{"name":"","arguments":"{}"}}]})"},
      {R"({"tool_calls":[["function","",["",""]],["function","b",["",""]],["function","",["",""]]]})",
       R"({"tool_calls":[{"type":"function","id":"b","function":{"name":"","arguments":""}}]})"},
  };
  for (const auto& c : cases) {
    auto m = read<am::AssistantMessage>(c.input);
    m.prepare();
    EXPECT_EQ(record::to_json(m), c.expected) << c.input;
  }
}

// push concatenates arguments ("[1," + "2]" gives "[1,2]"); an id or name already present is kept,
// even an empty id over "call_2"; missing type, id or function parts are taken from the later
// delta.
TEST(AssistantToolCallDelta, Push) {
  struct PushCase {
    std::string_view into;
    std::vector<std::string_view> later;
    std::string_view expected;
  };
  // The last case shows the later index is ignored: pushing index 1 into index 0 keeps index 0 and
  // only adds the id.
  const PushCase cases[] = {
      {R"({"index":0,"type":"function","id":"call_1","function":{"name":"get","arguments":""}})",
       {R"({"index":0,"function":{"arguments":"[1,"}})",
        R"({"index":0,"function":{"arguments":"2]"}})"},
       R"({"index":0,"type":"function","id":"call_1","function":{"name":"get","arguments":"[1,2]"}})"},
      {R"({"index":0,"id":"call_1","function":{"name":"get"}})",
       {R"({"index":0,"id":"call_2","function":{"name":"other"}})"},
       R"({"index":0,"id":"call_1","function":{"name":"get"}})"},
      {R"({"index":0,"id":""})",
       {R"({"index":0,"id":"call_2","type":"function"})"},
       R"({"index":0,"type":"function","id":""})"},
      {R"({"index":0})",
       {R"({"index":0,"function":{"arguments":"x"}})"},
       R"({"index":0,"function":{"arguments":"x"}})"},
      {R"({"index":0,"function":{"name":"n"}})",
       {R"({"index":0})", R"({"index":0,"function":{}})"},
       R"({"index":0,"function":{"name":"n"}})"},
      {R"({"index":0})", {R"({"index":1,"id":"c"})"}, R"({"index":0,"id":"c"})"},
  };
  for (const auto& c : cases) {
    auto acc = read<am::AssistantToolCallDelta>(c.into);
    // Every later delta is read and pushed in order onto the same accumulator.
    for (auto later : c.later) acc.push(read<am::AssistantToolCallDelta>(later));
    EXPECT_EQ(record::to_json(acc), c.expected) << c.into;
  }
}

// from fills a missing id, name or arguments with an empty text, writes type "function" even when
// the delta had no type, and drops the index.
TEST(AssistantToolCall, FromDelta) {
  const Case cases[] = {
      {R"({"index":3})", R"({"type":"function","id":"","function":{"name":"","arguments":""}})"},
      {R"({"index":0,"id":"c","function":{"name":"f"}})",
       R"({"type":"function","id":"c","function":{"name":"f","arguments":""}})"},
      {R"({"index":0,"type":"function","function":{"arguments":"{}"}})",
       R"({"type":"function","id":"","function":{"name":"","arguments":"{}"}})"},
  };
  for (const auto& c : cases) {
    auto call = am::AssistantToolCall::from(read<am::AssistantToolCallDelta>(c.input));
    EXPECT_EQ(record::to_json(call), c.expected) << c.input;
  }
}

TEST(AssistantToolCallDelta, RandomDraws) {
  // Each call draws from a fresh Unstructured, so the cases share no state; for example, bytes
  // 0x34 then 0x12 give index 0x1234 = 4660, with the first byte lowest.
  auto drawn = [](std::vector<uint8_t> bytes) {
    rng::Unstructured u(bytes);
    auto r = record::draw<am::AssistantToolCallDelta>(u);
    EXPECT_TRUE(r.ok());
    return record::to_json(r.value());
  };
  // With no bytes every optional comes out absent, leaving only the required index, drawn as 0.
  EXPECT_EQ(drawn({}), R"({"index":0})");
  // index 7; type present (its kind draw consumes four bytes); id absent;
  // function present with name absent and arguments "a" (length 1 from the
  // last byte).
  EXPECT_EQ(drawn({7, 0, 0, 0, 1, 9, 9, 9, 9, 0, 1, 0, 1, 'a', 0x01}),
            R"({"index":7,"type":"function","function":{"arguments":"a"}})");
  // Fewer than four bytes: the index takes what remains as its low bytes.
  EXPECT_EQ(drawn({0x34, 0x12}), R"({"index":4660})");
  // The function delta has no required field, so an empty buffer draws an empty object.
  rng::Unstructured empty(std::span<const uint8_t>{});
  auto f = record::draw<am::AssistantToolCallFunctionDelta>(empty);
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(record::to_json(f.value()), "{}");
}

}  // namespace
