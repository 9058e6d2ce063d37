// Message expressions and text-only content expressions: reading and writing,
// compilation against a context (literal passing, splicing of part lists,
// the exactly-one rule, first error wins), copies of slot lists and random
// draws on hand-made buffers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/json/parse.hpp"
#include "src/agent/completions/message/message_expression.hpp"
#include "src/agent/completions/message/simple_content_expression.hpp"
#include "src/functions/expression/compile.hpp"
#include "src/functions/expression/input_value.hpp"
#include "src/random_values.hpp"
#include "tests/cpp/record_tables.hpp"

namespace {

using record_tables::Case;
using record_tables::content;
using record_tables::round_trip;

namespace msg = agent::completions::message;
namespace sc = agent::completions::message::simple_content;
using functions::expression::input_value::InputValue;
using functions::expression::params::Params;

InputValue input_from(std::string_view json_text) {
  auto parsed = json::parse(json_text);
  EXPECT_TRUE(parsed.ok()) << json_text;
  auto r = InputValue::from_json(parsed.value());
  EXPECT_TRUE(r.ok()) << json_text;
  return std::move(r).value();
}

constexpr std::string_view kInput = R"({
  "s": "str", "n": 5, "empty": [], "two": ["x", "y"],
  "parts": [{"type": "text", "text": "p1"}, {"type": "text", "text": "p2"},
            {"type": "text", "text": "p3"}],
  "images": [{"type": "image_url", "image_url": {"url": "u"}}]
})";

// Reads the expression form from JSON text and compiles it against `input`.
template <class T>
std::string compiled(std::string_view json_text, std::string_view input = kInput) {
  auto e = record::from_content<T>(content(json_text));
  if (!e.ok()) return "read error: " + e.error().message;
  const InputValue in = input_from(input);
  Params params(in);
  auto r = std::move(e).value().compile(params);
  if (!r.ok()) return "error: " + r.error().display();
  return record::to_json(r.value());
}

TEST(MessageExpression, ReadAndWrite) {
  const Case cases[] = {
      {R"({"content":"x","role":"developer"})", R"({"role":"developer","content":"x"})"},
      {R"({"role":"system","content":{"$jmespath":"input.s"},"name":{"$starlark":"'n'"}})",
       R"({"role":"system","content":{"$jmespath":"input.s"},"name":{"$starlark":"'n'"}})"},
      // A null name is the literal absent value, left out; "" is written.
      {R"({"role":"user","content":"x","name":null,"tool_call_id":"c"})",
       R"({"role":"user","content":"x"})"},
      {R"({"role":"user","content":"x","name":""})", R"({"role":"user","content":"x","name":""})"},
      {R"({"role":"tool","content":[{"$jmespath":"input.images"}],"tool_call_id":{"$special":"input"}})",
       R"({"role":"tool","content":[{"$jmespath":"input.images"}],"tool_call_id":{"$special":"input"}})"},
      {R"({"role":"developer","content":[{"type":"text","text":{"$jmespath":"a"}},{"$starlark":"b"},["text","c"]]})",
       R"({"role":"developer","content":[{"type":"text","text":{"$jmespath":"a"}},{"$starlark":"b"},{"type":"text","text":"c"}]})"},
      {R"({"role":"assistant","name":"a","refusal":{"$jmespath":"r"}})",
       R"({"role":"assistant","name":"a","refusal":{"$jmespath":"r"}})"},
      // Positional forms: the tag, then the fields in order.
      {R"(["developer","x"])", R"({"role":"developer","content":"x"})"},
      {R"(["system","x","n"])", R"({"role":"system","content":"x","name":"n"})"},
      {R"(["tool","x","c"])", R"({"role":"tool","content":"x","tool_call_id":"c"})"},
      // A string that spells an expression is plain text.
      {R"({"role":"developer","content":"{\"$jmespath\":\"input\"}"})",
       R"({"role":"developer","content":"{\"$jmespath\":\"input\"}"})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round_trip<msg::MessageExpression>(c.input), c.expected) << c.input;
  }
}

TEST(MessageExpression, ReadingErrors) {
  const Case cases[] = {
      {"5", "invalid type: integer `5`, expected internally tagged enum MessageExpression"},
      {R"({"content":"x"})", "missing field `role`"},
      {R"({"role":"User","content":"x"})",
       "unknown variant `User`, expected one of `developer`, `system`, `user`, `assistant`, "
       "`tool`"},
      {R"({"role":"developer"})", "missing field `content`"},
      {R"({"role":"tool","content":"x"})", "missing field `tool_call_id`"},
      {R"({"role":"tool","tool_call_id":"c"})", "missing field `content`"},
      {R"({"role":"developer","content":5})",
       "data did not match any variant of untagged enum WithExpression"},
      {R"(["developer"])",
       "invalid length 0, expected struct DeveloperMessageExpression with 2 elements"},
      {R"(["system"])",
       "invalid length 0, expected struct SystemMessageExpression with 2 elements"},
      {R"(["user"])", "invalid length 0, expected struct UserMessageExpression with 2 elements"},
      {R"(["tool","x"])",
       "invalid length 1, expected struct ToolMessageExpression with 2 elements"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round_trip<msg::MessageExpression>(c.input), "error: " + std::string(c.expected))
        << c.input;
  }
  // The message slot hides the role record's reason.
  EXPECT_EQ(round_trip<msg::MessageExpression::Slot>(R"({"role":"tool","content":"x"})"),
            "error: data did not match any variant of untagged enum WithExpression");
}

TEST(SimpleContentExpression, ReadingErrors) {
  const Case content_cases[] = {
      {"[]", "[]"},
      {R"({"$jmespath":"x"})",
       "error: data did not match any variant of untagged enum SimpleContentExpression"},
      {"null", "error: data did not match any variant of untagged enum SimpleContentExpression"},
      {R"([{"type":"image_url","image_url":{"url":"u"}}])",
       "error: data did not match any variant of untagged enum SimpleContentExpression"},
  };
  for (const auto& c : content_cases) {
    EXPECT_EQ(round_trip<sc::SimpleContentExpression>(c.input), c.expected) << c.input;
  }
  const Case part_cases[] = {
      {R"({"type":"text","text":{"$special":"input"},"x":1})",
       R"({"type":"text","text":{"$special":"input"}})"},
      {"5",
       "error: invalid type: integer `5`, expected internally tagged enum "
       "SimpleContentPartExpression"},
      {R"({"type":"image_url","text":"a"})", "error: unknown variant `image_url`, expected `text`"},
      {R"({"type":"text"})", "error: missing field `text`"},
      {R"(["text"])",
       "error: invalid length 0, expected struct variant SimpleContentPartExpression::Text with 1 "
       "element"},
  };
  for (const auto& c : part_cases) {
    EXPECT_EQ(round_trip<sc::SimpleContentPartExpression>(c.input), c.expected) << c.input;
  }
}

TEST(MessageExpression, Compile) {
  const Case cases[] = {
      // Literals pass through, nothing evaluated.
      {R"({"role":"developer","content":"{\"$jmespath\":\"input.s\"}"})",
       R"({"role":"developer","content":"{\"$jmespath\":\"input.s\"}"})"},
      {R"({"role":"system","content":[]})", R"({"role":"system","content":[]})"},
      // A literal part, then three spliced from the input, in order.
      {R"({"role":"system","content":[["text","a"],{"$jmespath":"input.parts"}]})",
       R"({"role":"system","content":[{"type":"text","text":"a"},{"type":"text","text":"p1"},{"type":"text","text":"p2"},{"type":"text","text":"p3"}]})"},
      // A null result contributes no part.
      {R"({"role":"system","content":[["text","a"],{"$jmespath":"input.missing"}]})",
       R"({"role":"system","content":[{"type":"text","text":"a"}]})"},
      {R"({"role":"developer","content":[{"type":"text","text":{"$jmespath":"input.s"}}],"name":{"$jmespath":"input.s"}})",
       R"({"role":"developer","content":[{"type":"text","text":"str"}],"name":"str"})"},
      {R"({"role":"developer","content":"x","name":{"$jmespath":"input.missing"}})",
       "error: expected one value, found many"},
      {R"({"role":"developer","content":"x","name":null})",
       R"({"role":"developer","content":"x"})"},
      // Whole contents from expressions.
      {R"({"role":"developer","content":{"$jmespath":"input.empty"}})",
       R"({"role":"developer","content":[]})"},
      {R"({"role":"developer","content":{"$jmespath":"input.two"}})",
       "error: expected one value, found many"},
      {R"({"role":"developer","content":{"$jmespath":"input.s"}})",
       R"({"role":"developer","content":"str"})"},
      {R"({"role":"developer","content":{"$jmespath":"input.parts"}})",
       R"({"role":"developer","content":[{"type":"text","text":"p1"},{"type":"text","text":"p2"},{"type":"text","text":"p3"}]})"},
      {R"({"role":"developer","content":{"$jmespath":"input.n"}})",
       "error: data did not match any variant of untagged enum OneOrMany"},
      // An expression inside a result is evaluated; a literal there is not.
      {R"({"role":"system","content":[{"$jmespath":"[{type: 'text', text: {\"$jmespath\": 'input.s'}}, {type: 'text', text: 'input.s'}]"}]})",
       R"({"role":"system","content":[{"type":"text","text":"str"},{"type":"text","text":"input.s"}]})"},
      {R"({"role":"tool","content":{"$special":"input"},"tool_call_id":"c"})",
       "error: unsupported special expression"},
      {R"({"role":"tool","content":"x","tool_call_id":{"$special":"input"}})",
       "error: unsupported special expression"},
      {R"({"role":"system","content":[{"$special":"input"}]})",
       "error: unsupported special expression"},
      // The content's error wins; the name is never evaluated.
      {R"({"role":"user","content":{"$jmespath":"input.two"},"name":{"$special":"input"}})",
       "error: expected one value, found many"},
      {R"({"role":"user","content":[{"$jmespath":"input.images"},["text","t"]],"name":"n"})",
       R"({"role":"user","content":[{"type":"image_url","image_url":{"url":"u"}},{"type":"text","text":"t"}],"name":"n"})"},
      {R"({"role":"tool","content":[],"tool_call_id":{"$jmespath":"input.s"}})",
       R"({"role":"tool","content":[],"tool_call_id":"str"})"},
      {R"({"role":"tool","content":"x","tool_call_id":{"$jmespath":"input.two"}})",
       "error: expected one value, found many"},
      {R"({"role":"assistant","content":{"$jmespath":"input.s"},"refusal":"r"})",
       R"({"role":"assistant","content":"str","refusal":"r"})"},
      // Starlark results are literal values.
      {R"({"role":"developer","content":{"$starlark":"[{'text': input['s']}, {'type': 'image_url', 'text': 'b'}]"}})",
       R"({"role":"developer","content":[{"type":"text","text":"str"},{"type":"text","text":"b"}]})"},
      {R"({"role":"system","content":[{"$starlark":"{'type': 'image_url', 'text': 'x'}"},{"$starlark":"None"}]})",
       R"({"role":"system","content":[{"type":"text","text":"x"}]})"},
      {R"({"role":"system","content":[{"$starlark":"[{'text': 'a'}, None, {'text': '{\"$jmespath\": \"input\"}'}]"}]})",
       R"({"role":"system","content":[{"type":"text","text":"a"},{"type":"text","text":"{\"$jmespath\": \"input\"}"}]})"},
      {R"({"role":"system","content":{"$starlark":"5"}})",
       "error: starlark conversion error: expected list"},
      {R"({"role":"system","content":"x","name":{"$starlark":"None"}})",
       "error: expected one value, found many"},
      {R"({"role":"system","content":"x","name":{"$starlark":"'n'"}})",
       R"({"role":"system","content":"x","name":"n"})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compiled<msg::MessageExpression>(c.input), c.expected) << c.input;
  }
}

TEST(MessageExpression, CompileMessageSlots) {
  // How a task compiles its messages: one list of slots, each slot one
  // message expression or several, spliced in order.
  using Slots = std::vector<msg::MessageExpression::Slot>;
  auto compile_all = [](std::string_view json_text, std::string_view input) -> std::string {
    auto slots = record::from_content<Slots>(content(json_text));
    if (!slots.ok()) return "read error: " + slots.error().message;
    const InputValue in = input_from(input);
    Params params(in);
    std::vector<msg::Message> out;
    for (auto& slot : slots.value()) {
      auto r = functions::expression::expression::compile_one_or_many<msg::MessageExpression>(
          std::move(slot), params);
      if (!r.ok()) return "error: " + r.error().display();
      std::vector<msg::MessageExpression> produced;
      std::move(r.value()).append_to(produced);
      for (auto& m : produced) {
        auto c = std::move(m).compile(params);
        if (!c.ok()) return "error: " + c.error().display();
        out.push_back(std::move(c).value());
      }
    }
    return record::to_json(out);
  };
  const std::string_view messages =
      R"([{"role":"system","content":"s"},{"$jmespath":"input.messages"},)"
      R"({"$starlark":"[{'role': 'user', 'content': input['q']}]"}])";
  EXPECT_EQ(
      compile_all(messages,
                  R"({"q":"why","messages":[{"role":"user","content":"a"},{"role":"assistant"}]})"),
      R"([{"role":"system","content":"s"},{"role":"user","content":"a"},{"role":"assistant"},{"role":"user","content":"why"}])");
  EXPECT_EQ(compile_all(messages, R"({"q":"why"})"),
            R"([{"role":"system","content":"s"},{"role":"user","content":"why"}])");
  EXPECT_EQ(compile_all(R"([{"$starlark":"'hello'"}])", "{}"),
            "error: starlark conversion error: MessageExpression: expected dict");

  // A copy of the slots compiles again after the original was consumed.
  auto slots = record::from_content<Slots>(content(
      R"([{"role":"developer","content":[{"type":"text","text":{"$jmespath":"input.s"}}]},{"$jmespath":"input.m"}])"));
  ASSERT_TRUE(slots.ok());
  const Slots original = slots.value();
  Slots copy = msg::clone_slots(original);
  EXPECT_EQ(copy, original);
  for (const char* s : {"one", "two"}) {
    Slots fresh = msg::clone_slots(original);
    const InputValue in = input_from(std::string(R"({"s":")") + s + R"("})");
    Params params(in);
    auto first = std::get<1>(std::move(fresh[0]).value).compile(params);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(
        record::to_json(first.value()),
        std::string(R"({"role":"developer","content":[{"type":"text","text":")") + s + R"("}]})");
  }
  EXPECT_EQ(record::to_json(copy), record::to_json(original));
}

TEST(MessageExpression, Random) {
  auto draw = [](std::vector<uint8_t> bytes) {
    rng::Unstructured u(bytes);
    auto r = record::draw<msg::MessageExpression>(u);
    EXPECT_TRUE(r.ok());
    return r.ok() ? record::to_json(r.value()) : std::string();
  };
  // Exhausted: the developer role with expression slots.
  EXPECT_EQ(draw({}), R"({"role":"developer","content":{"$jmespath":""},"name":{"$jmespath":""}})");
  // The role is the fifth of the 32-bit range the draw falls in.
  struct RoleCase {
    uint32_t draw;
    std::string_view role;
  };
  const RoleCase roles[] = {
      {0, "developer"},          {858993459, "developer"},  {858993460, "system"},
      {1717986918, "system"},    {1717986919, "user"},      {2576980377, "user"},
      {2576980378, "assistant"}, {3435973836, "assistant"}, {3435973837, "tool"},
      {4294967295u, "tool"},
  };
  for (const auto& c : roles) {
    std::vector<uint8_t> bytes = {uint8_t(c.draw), uint8_t(c.draw >> 8), uint8_t(c.draw >> 16),
                                  uint8_t(c.draw >> 24)};
    const std::string got = draw(bytes);
    EXPECT_EQ(got.rfind(std::string(R"({"role":")") + std::string(c.role) + "\"", 0), 0u)
        << c.draw << ": " << got;
  }
  // Developer; content a literal (draw >= 2^31) in the parts form (draw >=
  // 2^31) with one part slot that is a literal part (kind draw, then a
  // literal text slot "ab"); the list ends; the name a literal present "c".
  const std::vector<uint8_t> bytes = {
      0,   0,   0, 0,     // role: developer
      0,   0,   0, 0x80,  // content slot: literal
      0,   0,   0, 0x80,  // content form: parts
      1,                  // one more part
      0,   0,   0, 0x80,  // part slot: literal
      0,   0,   0, 0,     // part kind: text (the only one)
      0,   0,   0, 0x80,  // text slot: literal
      'a', 'b',           // the text
      0,                  // the list ends
      0,   0,   0, 0x80,  // name slot: literal
      1,                  // name present
      'c',                // the name
      1,   2,             // string lengths off the back: 2 ("ab", taken first), 1 ("c")
  };
  EXPECT_EQ(draw(bytes),
            R"({"role":"developer","content":[{"type":"text","text":"ab"}],"name":"c"})");
  // The same bytes give the same record.
  EXPECT_EQ(draw(bytes), draw(bytes));
  // Tool, then nothing left: both slots expressions.
  EXPECT_EQ(draw({0xFF, 0xFF, 0xFF, 0xFF}),
            R"({"role":"tool","content":{"$jmespath":""},"tool_call_id":{"$jmespath":""}})");
  // Tool: the content slot and its literal are drawn before the identifier.
  EXPECT_EQ(draw({
                0xFF, 0xFF, 0xFF, 0xFF,  // role: tool
                0,    0,    0,    0x80,  // content slot: literal
                0,    0,    0,    0,     // content form: text
                'a',  'b',               // the text
                0,    0,    0,    0,     // tool_call_id slot: expression
                0,    0,    0,    0x80,  // expression kind: starlark
                'c',                     // the program
                1,    2,                 // lengths off the back: 2 ("ab"), then 1 ("c")
            }),
            R"({"role":"tool","content":"ab","tool_call_id":{"$starlark":"c"}})");
  // User: the content an expression, then the name a literal drawn absent.
  EXPECT_EQ(draw({
                0,   0, 0, 0x80,  // role: user (2^31 falls in the third fifth)
                0,   0, 0, 0,     // content slot: expression
                0,   0, 0, 0,     // expression kind: jmespath
                'x',              // the expression text
                0,   0, 0, 0x80,  // name slot: literal
                0,                // name absent
                1,                // length of "x" off the back
            }),
            R"({"role":"user","content":{"$jmespath":"x"}})");
}

TEST(SimpleContentExpression, RandomForms) {
  auto draw = [](std::vector<uint8_t> bytes) {
    rng::Unstructured u(bytes);
    auto r = record::draw<sc::SimpleContentExpression>(u);
    EXPECT_TRUE(r.ok());
    return r.ok() ? record::to_json(r.value()) : std::string();
  };
  EXPECT_EQ(draw({}), R"("")");
  EXPECT_EQ(draw({0xFF, 0xFF, 0xFF, 0x7F}), R"("")");  // below 2^31: the text form
  EXPECT_EQ(draw({0, 0, 0, 0x80}), "[]");              // the parts form, no part
}

}  // namespace
