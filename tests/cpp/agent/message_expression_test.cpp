// Expression forms of rich content and the assistant turn: reading and
// writing, compilation against a context (JMESPath and Starlark), the
// Starlark conversions and random draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/json/parse.hpp"
#include "lib/json/write.hpp"
#include "lib/starlark/convert.hpp"
#include "lib/starlark/eval.hpp"
#include "src/agent/completions/message/assistant_message_expression.hpp"
#include "src/agent/completions/message/assistant_message_starlark.hpp"
#include "src/agent/completions/message/rich_content/rich_content_expression.hpp"
#include "src/agent/completions/message/rich_content/rich_content_starlark.hpp"
#include "src/functions/expression/compile.hpp"
#include "src/functions/expression/input_value.hpp"
#include "src/functions/expression/starlark/to_starlark.hpp"
#include "src/random_values.hpp"
#include "tests/cpp/record_tables.hpp"

namespace {

using record_tables::Case;
using record_tables::content;
using record_tables::round_trip;

namespace rc = agent::completions::message::rich_content;
namespace am = agent::completions::message::assistant_message;
using functions::expression::input_value::InputValue;
using functions::expression::params::Params;

// The input every compile case runs against.
constexpr std::string_view kInput = R"({
  "s": "str", "n": 5,
  "images": [{"type": "image_url", "image_url": {"url": "u1"}},
             {"type": "image_url", "image_url": {"url": "u2", "detail": "low"}}],
  "calls": [{"type": "function", "id": "b", "function": {"name": "fb", "arguments": "{}"}},
            {"type": "function", "id": "c", "function": {"name": "fc", "arguments": "[]"}}],
  "one_call": {"type": "function", "id": "o", "function": {"name": "fo", "arguments": ""}},
  "file": {"type": "file",
           "file": {"file_data": "d", "file_id": "i", "filename": "n", "file_url": "u"}}
})";

// Parses kInput once, on the first call, into a function-local static, so every compile case in
// the file resolves expressions such as input.s or input.images against the same InputValue. A
// parse or conversion failure is reported by EXPECT_TRUE in whichever test calls this first.
const InputValue& input() {
  static const InputValue v = [] {
    auto parsed = json::parse(kInput);
    EXPECT_TRUE(parsed.ok());
    auto r = InputValue::from_json(parsed.value());
    EXPECT_TRUE(r.ok());
    // Moves the converted value out of the result into the static, so the result is not used after
    // this line.
    return std::move(r).value();
  }();
  return v;
}

// Reads the expression form from JSON text and compiles it.
template <class T>
std::string compiled(std::string_view json_text) {
  // Read failures carry the prefix "read error: " and compile failures carry "error: ", so an
  // expected string shows which stage failed. On success the compiled value comes back as JSON
  // text.
  auto e = record::from_content<T>(content(json_text));
  if (!e.ok()) return "read error: " + e.error().message;
  // The Params wrap the shared input, so a path such as input.images[1].image_url yields the
  // second image object of kInput.
  Params params(input());
  auto r = std::move(e).value().compile(params);
  // Compile errors use display(), so nested failures show the text of the innermost error, for
  // example "expected one value, found many".
  if (!r.ok()) return "error: " + r.error().display();
  return record::to_json(r.value());
}

// round_trip reads the JSON and writes it back. Each case shows a rule of the read. A JSON string
// that looks like an expression stays a plain string. Unknown keys such as "x":1 are dropped. An
// array part is written in its object form. A bare expression object with no enclosing list is
// rejected. A part whose payload sits under a key other than its type's field is rejected.
TEST(RichContentExpression, ReadAndWrite) {
  const Case cases[] = {
      {R"("{\"$jmespath\":\"input\"}")", R"("{\"$jmespath\":\"input\"}")"},
      {"[]", "[]"},
      {R"([{"$starlark":"x"},{"type":"text","text":{"$starlark":"input"},"x":1}])",
       R"([{"$starlark":"x"},{"type":"text","text":{"$starlark":"input"}}])"},
      {R"([["input_video",{"url":"u"}],{"type":5,"file":{"$special":"input"}}])",
       R"([{"type":"input_video","video_url":{"url":"u"}},{"type":"file","file":{"$special":"input"}}])"},
      // A part object with an expression key besides "type" is a literal part.
      {R"([{"type":"text","text":"a","$jmespath":"x"}])", R"([{"type":"text","text":"a"}])"},
      {R"([{"type":"input_video","input_video":{"url":"u"}}])",
       "error: data did not match any variant of untagged enum RichContentExpression"},
      {R"([{"type":"text"}])",
       "error: data did not match any variant of untagged enum RichContentExpression"},
      {"5", "error: data did not match any variant of untagged enum RichContentExpression"},
      {R"({"$jmespath":"input"})",
       "error: data did not match any variant of untagged enum RichContentExpression"},
  };
  // The streamed input is appended to the failure message, so a failing case names its own JSON.
  for (const auto& c : cases) {
    EXPECT_EQ(round_trip<rc::RichContentExpression>(c.input), c.expected) << c.input;
  }
  // The literal form of plain content is written exactly as the content.
  auto plain = record::from_content<rc::RichContent>(
      content(R"([{"type":"image_url","image_url":{"url":"u"}},{"type":"file","file":{}}])"));
  ASSERT_TRUE(plain.ok());
  // Wrapping content as a literal adds no marker: both writes must be byte-for-byte the same.
  EXPECT_EQ(record::to_json(rc::RichContentExpression::literal(plain.value())),
            record::to_json(plain.value()));
}

// In a content list, an expression slot is spliced in place. input.images inserts two image parts
// between the texts. A missing path, `[]` or `[null]` inserts nothing. A slot under a field such
// as text must yield exactly one value. A missing path and `[]` both fail with "expected one
// value, found many", while a one-element list `["x"]` counts as one. A number where a string is
// required fails the OneOrMany match. Slots are compiled in order, and the first failure ends the
// compile.
TEST(RichContentExpression, Compile) {
  const Case cases[] = {
      {R"("{\"$jmespath\":\"input\"}")", R"("{\"$jmespath\":\"input\"}")"},
      {"[]", "[]"},
      {R"([["text","a"],{"$jmespath":"input.images"},["text","b"]])",
       R"([{"type":"text","text":"a"},{"type":"image_url","image_url":{"url":"u1"}},{"type":"image_url","image_url":{"url":"u2","detail":"low"}},{"type":"text","text":"b"}])"},
      {R"([["text","a"],{"$jmespath":"input.missing"},["text","b"]])",
       R"([{"type":"text","text":"a"},{"type":"text","text":"b"}])"},
      {R"([["text","a"],{"$jmespath":"`[]`"},{"$jmespath":"`[null]`"},["text","b"]])",
       R"([{"type":"text","text":"a"},{"type":"text","text":"b"}])"},
      {R"([{"$jmespath":"[{type: 'text', text: {\"$jmespath\": 'input.s'}}]"}])",
       R"([{"type":"text","text":"str"}])"},
      {R"([{"$jmespath":"`[{\"$jmespath\": \"input\"}]`"}])",
       "error: data did not match any variant of untagged enum OneOrMany"},
      {R"([{"$jmespath":"`[\"text\", \"hello\"]`"}])", R"([{"type":"text","text":"hello"}])"},
      {R"([{"$jmespath":"`[\"hello\", \"world\"]`"}])",
       "error: data did not match any variant of untagged enum OneOrMany"},
      {R"([{"type":"text","text":{"$special":"input"}}])", "error: unsupported special expression"},
      {R"([{"$special":"input"}])", "error: unsupported special expression"},
      {R"([{"type":"text","text":{"$jmespath":"input.missing"}}])",
       "error: expected one value, found many"},
      {R"([{"type":"text","text":{"$jmespath":"`[]`"}}])", "error: expected one value, found many"},
      {R"([{"type":"text","text":{"$jmespath":"`[\"x\"]`"}}])", R"([{"type":"text","text":"x"}])"},
      {R"([{"type":"text","text":{"$jmespath":"`[\"x\",\"y\"]`"}}])",
       "error: expected one value, found many"},
      {R"([{"type":"text","text":{"$jmespath":"input.n"}}])",
       "error: data did not match any variant of untagged enum OneOrMany"},
      // The second slot fails; the third (a parse error) is never reached.
      {R"([["text","a"],{"$special":"output"},{"$jmespath":"[["}])",
       "error: unsupported special expression"},
      {R"([{"type":"input_video","video_url":{"url":"u"}}])",
       R"([{"type":"input_video","video_url":{"url":"u"}}])"},
      {R"([{"type":"image_url","image_url":{"url":"u","detail":"auto"},"extra":1}])",
       R"([{"type":"image_url","image_url":{"url":"u","detail":"auto"}}])"},
      {R"([{"type":"image_url","image_url":{"$jmespath":"input.images[1].image_url"}}])",
       R"([{"type":"image_url","image_url":{"url":"u2","detail":"low"}}])"},
      {R"([{"$starlark":"[{'type': 'text', 'text': input['s']}, None, {'type': 'file', 'file': {}}]"}])",
       R"([{"type":"text","text":"str"},{"type":"file","file":{}}])"},
      {R"([{"$starlark":"None"}])", "[]"},
      // A content part in the JMESPath document has its keys in the engine's
      // (sorted) order; its JSON form keeps the declared order.
      {R"x([{"type":"text","text":{"$jmespath":"to_string(input.file)"}},{"$jmespath":"input.file"}])x",
       R"([{"type":"text","text":"{\"file\":{\"file_data\":\"d\",\"file_id\":\"i\",\"file_url\":\"u\",\"filename\":\"n\"},\"type\":\"file\"}"},{"type":"file","file":{"file_data":"d","file_id":"i","filename":"n","file_url":"u"}}])"},
      {R"([{"$starlark":"{'type': 'input_video', 'input_video': {'url': 'u'}}"}])",
       "error: starlark conversion error: RichContentPart: missing video_url"},
      {R"([{"type":"image_url","image_url":{"$starlark":"{'url': 'u', 'detail': 'LOW'}"}}])",
       "error: starlark conversion error: ImageUrlDetail: unknown value: LOW"},
  };
  // Each case compiles against the shared input built by input().
  for (const auto& c : cases) {
    EXPECT_EQ(compiled<rc::RichContentExpression>(c.input), c.expected) << c.input;
  }
}

// Null fields and the role "assistant" are not written back. The array form is positional:
// content, name, refusal, tool_calls, reasoning. So ["c","n","r",[],"x"] fills all five fields,
// and a sixth element is an error. The output always lists fields in that same order, whatever the
// input order.
TEST(AssistantMessageExpression, ReadAndWrite) {
  const Case cases[] = {
      {"{}", "{}"},
      {R"({"content":null,"name":null,"role":"assistant"})", "{}"},
      {R"({"name":{"$jmespath":"input.missing"},"tool_calls":[]})",
       R"({"name":{"$jmespath":"input.missing"},"tool_calls":[]})"},
      {R"([null,"n"])", R"({"name":"n"})"},
      {R"(["c","n","r",[],"x"])",
       R"({"content":"c","name":"n","refusal":"r","tool_calls":[],"reasoning":"x"})"},
      {R"([null,null,null,null,null,null])",
       "error: invalid length 6, expected 5 elements in sequence"},
      {R"({"tool_calls":[{"type":"function","id":{"$jmespath":"x"},"function":["f",{"$starlark":"y"}]}]})",
       R"({"tool_calls":[{"type":"function","id":{"$jmespath":"x"},"function":{"name":"f","arguments":{"$starlark":"y"}}}]})"},
      {R"({"tool_calls":[{"type":"Function","id":"a","function":{"name":"f","arguments":""}}]})",
       "error: data did not match any variant of untagged enum WithExpression"},
      {R"({"tool_calls":[{"type":"function","function":{"name":"f","arguments":""}}]})",
       "error: data did not match any variant of untagged enum WithExpression"},
      {R"({"name":5})", "error: data did not match any variant of untagged enum WithExpression"},
      {"3", "error: invalid type: integer `3`, expected struct AssistantMessageExpression"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round_trip<am::AssistantMessageExpression>(c.input), c.expected) << c.input;
  }
  // On a tool call, the type must be exactly "function". The id is checked before the function:
  // {"type":"function"} reports the missing id. In the array form the tag is taken first, so
  // ["function","a"] leaves one element where two are required.
  const Case calls[] = {
      {R"({"id":"a","function":{"name":"f","arguments":""}})", "error: missing field `type`"},
      {R"({"type":"function","function":{"name":"f","arguments":""}})",
       "error: missing field `id`"},
      {R"({"type":"function"})", "error: missing field `id`"},
      {R"({"type":"Function"})", "error: unknown variant `Function`, expected `function`"},
      {R"(["function","a"])",
       "error: invalid length 1, expected struct variant AssistantToolCallExpression::Function "
       "with 2 elements"},
      {"1",
       "error: invalid type: integer `1`, expected internally tagged enum "
       "AssistantToolCallExpression"},
  };
  // These cases read the tool-call type directly, so the errors come from its own tagged-enum read
  // and not from the WithExpression wrapper.
  for (const auto& c : calls) {
    EXPECT_EQ(round_trip<am::AssistantToolCallExpression>(c.input), c.expected) << c.input;
  }
  // The function record requires name. Its array form needs both name and arguments, so ["f"] has
  // length 1 where 2 are required.
  EXPECT_EQ(round_trip<am::AssistantToolCallFunctionExpression>(R"({"arguments":""})"),
            "error: missing field `name`");
  EXPECT_EQ(round_trip<am::AssistantToolCallFunctionExpression>(R"(["f"])"),
            "error: invalid length 1, expected struct AssistantToolCallFunctionExpression with 2 "
            "elements");
}

// A key given twice fails even when its first value was null (JSON text
// cannot hold repeated keys: the parser keeps the last).
TEST(AssistantMessageExpression, RepeatedKeys) {
  using record::Content;
  // Builds a Content map straight from ordered entries. This lets one key appear twice, which a
  // round trip through JSON text could not produce.
  auto map = [](std::vector<std::pair<std::string, Content>> entries) {
    record::ContentMap m;
    // emplace_back appends and never merges, so the duplicate key survives into the map.
    for (auto& [k, v] : entries) m.emplace_back(Content(k), std::move(v));
    return Content(std::move(m));
  };
  // The first refusal is null. Even so, its presence counts, and the second refusal is reported as
  // a duplicate.
  auto message = record::from_content<am::AssistantMessageExpression>(
      map({{"refusal", Content()}, {"refusal", Content(std::string("r"))}}));
  ASSERT_FALSE(message.ok());
  EXPECT_EQ(message.error().message, "duplicate field `refusal`");
  // The same duplicate rule holds for the nested function record, here for the name field.
  auto function = record::from_content<am::AssistantToolCallFunctionExpression>(
      map({{"name", Content(std::string("f"))}, {"name", Content(std::string("g"))}}));
  ASSERT_FALSE(function.ok());
  EXPECT_EQ(function.error().message, "duplicate field `name`");
}

// The name slot must yield exactly one value. `[input.s]` gives "str", but a missing path, two
// values or Starlark None all fail. In tool_calls, list slots splice: literal a, then nothing for
// the missing path, then b and c from input.calls, then literal d. A whole-field expression that
// yields a single object fails the OneOrMany match, but the same object is accepted inside a list
// slot. A Starlark tool call without a type gets "function".
TEST(AssistantMessageExpression, Compile) {
  const Case cases[] = {
      {"{}", "{}"},
      {R"({"name":null,"content":""})", R"({"content":""})"},
      {R"({"name":{"$jmespath":"input.missing"}})", "error: expected one value, found many"},
      {R"({"name":{"$jmespath":"[input.s]"}})", R"({"name":"str"})"},
      {R"({"name":{"$jmespath":"[input.s, input.s]"}})", "error: expected one value, found many"},
      {R"({"name":{"$jmespath":"input.n"}})",
       "error: data did not match any variant of untagged enum OneOrMany"},
      {R"({"name":{"$starlark":"None"}})", "error: expected one value, found many"},
      {R"({"tool_calls":[]})", R"({"tool_calls":[]})"},
      {R"({"tool_calls":{"$jmespath":"`[]`"}})", R"({"tool_calls":[]})"},
      {R"({"tool_calls":[["function","a",["fa","1"]],{"$jmespath":"input.missing"},{"$jmespath":"input.calls"},["function","d",["fd","4"]]]})",
       R"({"tool_calls":[{"type":"function","id":"a","function":{"name":"fa","arguments":"1"}},{"type":"function","id":"b","function":{"name":"fb","arguments":"{}"}},{"type":"function","id":"c","function":{"name":"fc","arguments":"[]"}},{"type":"function","id":"d","function":{"name":"fd","arguments":"4"}}]})"},
      {R"({"tool_calls":{"$jmespath":"input.one_call"}})",
       "error: data did not match any variant of untagged enum OneOrMany"},
      {R"({"tool_calls":[{"$jmespath":"input.one_call"}]})",
       R"({"tool_calls":[{"type":"function","id":"o","function":{"name":"fo","arguments":""}}]})"},
      {R"({"tool_calls":[{"type":"function","id":{"$special":"input"},"function":["f","a"]}]})",
       "error: unsupported special expression"},
      // The second call's arguments fail; reasoning (a parse error) is never reached.
      {R"({"tool_calls":[["function","a",["f",""]],["function","b",["g",{"$jmespath":"input.missing"}]]],"reasoning":{"$jmespath":"[["}})",
       "error: expected one value, found many"},
      {R"({"content":{"$jmespath":"[{type: 'text', text: {\"$jmespath\": 'input.s'}}]"}})",
       R"({"content":[{"type":"text","text":"str"}]})"},
      {R"({"content":{"$starlark":"'hi'"},"tool_calls":{"$starlark":"[{'id': 'x', 'function': {'name': 'n', 'arguments': ''}}]"}})",
       R"({"content":"hi","tool_calls":[{"type":"function","id":"x","function":{"name":"n","arguments":""}}]})"},
  };
  // Each message compiles against the shared input, so input.calls and input.one_call come from
  // kInput.
  for (const auto& c : cases) {
    EXPECT_EQ(compiled<am::AssistantMessageExpression>(c.input), c.expected) << c.input;
  }
}

// Runs `program` and converts its value with T's Starlark conversion.
template <class T>
std::string from_starlark(const std::string& program) {
  ::starlark::Evaluation ev(program);
  // A failed run returns "run error: " plus its text. A conversion failure returns only the bare
  // payload, which is why the expected strings below carry no prefix.
  auto v = ev.run();
  if (!v.ok()) return "run error: " + v.error().text;
  auto r = functions::expression::starlark::from_starlark<T>(v.value());
  if (!r.ok()) return r.error().payload();
  return record::to_json(r.value());
}

// A part dict ignores keys it does not use, and also non-string keys: {1: 2, ...} still converts.
// A detail of None means no detail, and detail values are matched case-sensitively. An empty
// input_audio dict gives empty strings for data and format. On a file, None fields and unknown
// keys such as size are left out. The video part reads only video_url.
TEST(StarlarkConversions, ContentParts) {
  const Case parts[] = {
      {"{'type': 'input_video', 'video_url': {'url': 'u'}}",
       R"({"type":"input_video","video_url":{"url":"u"}})"},
      {"{'type': 'input_video', 'input_video': {'url': 'u'}}",
       "RichContentPart: missing video_url"},
      {"{1: 2, 'type': 'text', 'text': 'hi'}", R"({"type":"text","text":"hi"})"},
      {"{'type': 'text', 'text': 5}", "expected string"},
      {"{'type': 1}", "RichContentPart: expected string type"},
      {"{'type': 'audio'}", "RichContentPart: unknown type: audio"},
      {"{'text': 'hi'}", "RichContentPart: missing type"},
      {"['text', 'hi']", "RichContentPart: expected dict"},
      {"{'type': 'image_url', 'image_url': {'url': 'u', 'detail': None}}",
       R"({"type":"image_url","image_url":{"url":"u"}})"},
      {"{'type': 'image_url', 'image_url': {'url': 'u', 'detail': 'low'}}",
       R"({"type":"image_url","image_url":{"url":"u","detail":"low"}})"},
      {"{'type': 'image_url', 'image_url': {'url': 'u', 'detail': 'LOW'}}",
       "ImageUrlDetail: unknown value: LOW"},
      {"{'type': 'image_url', 'image_url': {'url': 'u', 'detail': 1}}",
       "ImageUrlDetail: expected string"},
      {"{'type': 'image_url', 'image_url': {'detail': 'low'}}", "ImageUrl: missing url"},
      {"{'type': 'image_url', 'image_url': {'url': None}}", "expected string"},
      {"{'type': 'image_url', 'image_url': 'u'}", "ImageUrl: expected dict"},
      {"{'type': 'input_audio', 'input_audio': {}}",
       R"({"type":"input_audio","input_audio":{"data":"","format":""}})"},
      {"{'type': 'input_audio', 'input_audio': {'data': None}}", "expected string"},
      {"{'type': 'file', 'file': {'file_id': None, 'filename': 'doc', 'size': 3}}",
       R"({"type":"file","file":{"filename":"doc"}})"},
      {"{'type': 'file', 'file': {3: 'x'}}", "File: expected string key"},
      {"{'type': 'video_url', 'video_url': {}}", "VideoUrl: missing url"},
  };
  // The parts are converted one at a time as RichContentPart, not as a list, so the errors are the
  // part's own texts.
  for (const auto& c : parts) {
    EXPECT_EQ(from_starlark<rc::RichContentPart>(std::string(c.input)), c.expected) << c.input;
  }
  // The scan of an image reference ends once it holds url and detail.
  const Case images[] = {
      {"{'url': 'u', 'detail': 'high', 7: 0}", R"({"url":"u","detail":"high"})"},
      {"{'url': 'u', 7: 0}", "ImageUrl: expected string key"},
      {"{7: 0, 'url': 'u', 'detail': 'high'}", "ImageUrl: expected string key"},
      {"{}", "ImageUrl: missing url"},
  };
  // For ImageUrl, the integer key 7 is never examined once url and detail are both held. Placed
  // before them, or after url alone, it fails with "expected string key".
  for (const auto& c : images) {
    EXPECT_EQ(from_starlark<rc::ImageUrl>(std::string(c.input)), c.expected) << c.input;
  }
  // VideoUrl does not stop after url, so a later integer key still fails. InputAudio stops once
  // data and format are held, so its key 7 is skipped.
  EXPECT_EQ(from_starlark<rc::VideoUrl>("{'url': 'u', 7: 0}"), "VideoUrl: expected string key");
  EXPECT_EQ(from_starlark<rc::InputAudio>("{'data': 'd', 'format': 'f', 7: 0}"),
            R"({"data":"d","format":"f"})");

  // Content converts from a string or a list only. A dict, None or a tuple gives "expected list",
  // and each list element must be a dict.
  const Case contents[] = {
      {"'hi'", R"("hi")"},
      {"[]", "[]"},
      {"{'type': 'text', 'text': 'x'}", "expected list"},
      {"None", "expected list"},
      {"('x',)", "expected list"},
      {"['x']", "RichContentPart: expected dict"},
  };
  for (const auto& c : contents) {
    EXPECT_EQ(from_starlark<rc::RichContentExpression>(std::string(c.input)), c.expected)
        << c.input;
  }
}

// A tool call without an id gets "" and always gets the type "function". The function field is
// required and must be a dict. Its name is checked before its arguments, so {} reports the missing
// name. An integer key after all fields are held is skipped, but {1: 2} on its own fails.
TEST(StarlarkConversions, ToolCallsAndMessages) {
  const Case calls[] = {
      {"{'function': {'name': 'f', 'arguments': '{}'}}",
       R"({"type":"function","id":"","function":{"name":"f","arguments":"{}"}})"},
      {"{'id': 'c1'}", "AssistantToolCall: missing function"},
      {"{'id': 'c1', 'function': None}", "AssistantToolCallFunction: expected dict"},
      {"{'id': None, 'function': {}}", "expected string"},
      {"{'id': 'c1', 'function': {}}", "AssistantToolCallFunction: missing name"},
      {"{'id': 'c1', 'function': {'arguments': '{}'}}", "AssistantToolCallFunction: missing name"},
      {"{'id': 'c1', 'function': {'name': 'f'}}", "AssistantToolCallFunction: missing arguments"},
      {"{'id': 'c', 'function': {'name': 'f', 'arguments': 'a'}, 1: 2}",
       R"({"type":"function","id":"c","function":{"name":"f","arguments":"a"}})"},
      {"{1: 2}", "AssistantToolCall: expected string key"},
      {"[]", "AssistantToolCall: expected dict"},
  };
  // Each program's value is converted as an AssistantToolCallExpression.
  for (const auto& c : calls) {
    EXPECT_EQ(from_starlark<am::AssistantToolCallExpression>(std::string(c.input)), c.expected)
        << c.input;
  }
  // The role is not written, and a content of None is left out. tool_calls must be a list, and
  // content must be a string or a list. A refusal of None is dropped, while reasoning is kept. A
  // None key is rejected because every key must be a string.
  const Case messages[] = {
      {"{'role': 'assistant', 'content': None, 'tool_calls': []}", R"({"tool_calls":[]})"},
      {"{'tool_calls': {}}", "expected list"},
      {"{'content': 5}", "expected list"},
      {"{'content': [{'type': 'text', 'text': 'a'}], 'name': 'n', 'refusal': None, "
       "'reasoning': 'r'}",
       R"({"content":[{"type":"text","text":"a"}],"name":"n","reasoning":"r"})"},
      {"{'name': 5}", "expected string"},
      {"{None: 1}", "AssistantMessageExpression: expected string key"},
      {"'x'", "AssistantMessageExpression: expected dict"},
  };
  // Each program's value is converted as an AssistantMessageExpression.
  for (const auto& c : messages) {
    EXPECT_EQ(from_starlark<am::AssistantMessageExpression>(std::string(c.input)), c.expected)
        << c.input;
  }
}

TEST(StarlarkConversions, PartsHandedToPrograms) {
  // Reads a part from JSON, sets it as the global x, and runs the program "x" to get that value
  // back. It then turns the result into JSON to show what a Starlark program would see.
  auto handed = [](std::string_view part_json) {
    auto part = record::from_content<rc::RichContentPart>(content(part_json));
    EXPECT_TRUE(part.ok());
    ::starlark::Evaluation ev("x");
    // The global must be set before run(), because the program only reads x. to_starlark takes the
    // evaluation, so the value is built for that evaluation.
    ev.set_global("x", functions::expression::starlark::to_starlark(ev, part.value()));
    auto v = ev.run();
    EXPECT_TRUE(v.ok());
    // json_from_starlark returns a result, so each caller checks ok() before reading it.
    return ::starlark::json_from_starlark(v.value());
  };
  // Unlike the JSON form, the value handed to a program holds every optional field, with null
  // where the field is absent, as detail shows here.
  auto image = handed(R"({"type":"image_url","image_url":{"url":"u"}})");
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(json::to_compact(image.value()),
            R"({"type":"image_url","image_url":{"url":"u","detail":null}})");
  // The file dict lists file_data, file_id, filename and file_url, with null for each one not set.
  auto file = handed(R"({"type":"file","file":{"file_id":"x"}})");
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(
      json::to_compact(file.value()),
      R"({"type":"file","file":{"file_data":null,"file_id":"x","filename":null,"file_url":null}})");
}

TEST(ExpressionForms, RandomDraws) {
  // Wraps the bytes in an Unstructured, draws one value with make, and returns its JSON. Each
  // expected string pins how a given buffer maps to a form, so any change to the order or manner
  // of a draw changes these outputs.
  auto draw = [](auto make, std::vector<uint8_t> bytes) {
    rng::Unstructured u(bytes);
    auto r = make(u);
    EXPECT_TRUE(r.ok());
    return record::to_json(r.value());
  };
  auto content = [](rng::Unstructured& u) { return record::draw<rc::RichContentExpression>(u); };
  auto part = [](rng::Unstructured& u) { return record::draw<rc::RichContentPartExpression>(u); };
  auto message = [](rng::Unstructured& u) {
    return record::draw<am::AssistantMessageExpression>(u);
  };
  auto call = [](rng::Unstructured& u) { return record::draw<am::AssistantToolCallExpression>(u); };
  // An empty buffer draws empty content as the JSON string "", and an empty part as a text part
  // whose text is {"$jmespath":""}.
  EXPECT_EQ(draw(content, {}), R"("")");
  EXPECT_EQ(draw(part, {}), R"({"type":"text","text":{"$jmespath":""}})");
  // Every slot of an exhausted buffer is the expression {"$jmespath": ""}.
  EXPECT_EQ(
      draw(message, {}),
      R"({"content":{"$jmespath":""},"name":{"$jmespath":""},"refusal":{"$jmespath":""},"tool_calls":{"$jmespath":""},"reasoning":{"$jmespath":""}})");
  // With no bytes, both the id and the whole function of a tool call are expression slots.
  EXPECT_EQ(draw(call, {}),
            R"({"type":"function","id":{"$jmespath":""},"function":{"$jmespath":""}})");
  // Part kind 5 (file), then a literal slot (z >= 2^31) holding a file whose
  // four optional fields are absent (even bytes).
  EXPECT_EQ(draw(part, {0x56, 0x55, 0x55, 0xD5, 0, 0, 0, 0x80, 0, 0, 0, 0}),
            R"({"type":"file","file":{}})");
  // A message whose first slot is a literal absent content, then a literal
  // empty tool-call list among expression slots.
  EXPECT_EQ(
      draw(message, {0,   0, 0, 0x80, 0,  // content: literal, absent
                     0,   0, 0, 0,    0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0,  // name: "input"
                     0,   0, 0, 0x80, 1,    'x',                           // refusal: literal "x"
                     0,   0, 0, 0x80, 1,    0,                             // tool_calls: literal []
                     0x01}),  // the length of "x", taken off the end
      R"({"name":{"$special":"input"},"refusal":"x","tool_calls":[],"reasoning":{"$jmespath":""}})");
}

}  // namespace
