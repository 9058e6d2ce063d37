// Starlark conversions of message expressions and text-only content: the
// texts of every refusal, the order of the dict scans, and literal results.
#include <gtest/gtest.h>

#include <string>

#include "lib/starlark/eval.hpp"
#include "src/agent/completions/message/message_expression.hpp"
#include "src/agent/completions/message/simple_content_expression.hpp"

namespace {

namespace msg = agent::completions::message;
namespace sc = agent::completions::message::simple_content;

// One case pairs a Starlark program with the text the conversion should give: either JSON or the
// bare error payload.
struct Case {
  std::string_view program;
  std::string_view expected;
};

// Runs `program` and converts its value with T's Starlark conversion; an
// error gives the conversion's text.
template <class T>
std::string convert(std::string_view program) {
  ::starlark::Evaluation ev(program);
  // A failed run gives "run error: " plus its text. A failed conversion must be of kind
  // kStarlarkConversion, and only then is its payload returned.
  auto v = ev.run();
  if (!v.ok()) return "run error: " + v.error().text;
  auto r = functions::expression::starlark::from_starlark<T>(v.value());
  // The EXPECT_EQ on kind() checks that a conversion failure really is a conversion error before
  // its payload is compared.
  if (!r.ok()) {
    EXPECT_EQ(r.error().kind(),
              functions::expression::error::ExpressionError::Kind::kStarlarkConversion);
    return r.error().payload();
  }
  return record::to_json(r.value());
}

// The role picks the record. A name of None is dropped. A system content part without a type
// becomes a text part. User content keeps image parts, and an unknown key x is dropped. Role
// matching is exact: "User" and "" are unknown. An integer key never counts as the role, so {1:
// 'user', ...} reports a missing role. A dict shaped like an expression is not taken as content.
TEST(MessageStarlark, MessageExpression) {
  const Case cases[] = {
      {"{'role': 'user', 'content': 'hi'}", R"({"role":"user","content":"hi"})"},
      {"{'role': 'developer', 'content': 'x', 'name': None}",
       R"({"role":"developer","content":"x"})"},
      {"{'name': 'n', 'content': [{'text': 'a'}, {'type': 'text', 'text': 'b'}], 'role': 'system'}",
       R"({"role":"system","content":[{"type":"text","text":"a"},{"type":"text","text":"b"}],"name":"n"})"},
      {"{'role': 'user', 'content': [{'type': 'image_url', 'image_url': {'url': 'u'}}], 'x': 1}",
       R"({"role":"user","content":[{"type":"image_url","image_url":{"url":"u"}}]})"},
      {"{'role': 'tool', 'content': 'r', 'tool_call_id': 'c'}",
       R"({"role":"tool","content":"r","tool_call_id":"c"})"},
      {"{'role': 'assistant', 'content': 'a', 'name': None}",
       R"({"role":"assistant","content":"a"})"},
      // Starlark never yields an expression: a dict shaped like one is no content.
      {"{'role': 'user', 'content': {'$jmespath': 'input'}}", "expected list"},
      {"'user'", "MessageExpression: expected dict"},
      {"[{'role': 'user', 'content': 'x'}]", "MessageExpression: expected dict"},
      {"{'content': 'x'}", "MessageExpression: missing role"},
      {"{1: 'user', 'content': 'x'}", "MessageExpression: missing role"},
      {"{'role': 1, 'content': 'x'}", "MessageExpression: expected string role"},
      {"{'role': 'User', 'content': 'x'}", "MessageExpression: unknown role: User"},
      {"{'role': '', 'content': 'x'}", "MessageExpression: unknown role: "},
  };
  // Each program is converted as a MessageExpression, which dispatches on role.
  for (const auto& c : cases) {
    EXPECT_EQ(convert<msg::MessageExpression>(c.program), c.expected) << c.program;
  }
}

// After the role is chosen, the system, developer and user records check every key, so an integer
// key fails before or after the others. Developer and system content is text-only, so a list item
// must be a dict with text, while user content takes rich parts. The tool record stops scanning
// once content and tool_call_id are held. It reports a missing content before a missing
// tool_call_id.
TEST(MessageStarlark, RoleRecords) {
  const Case cases[] = {
      // The integer key fails wherever it stands; the role scan passed over it.
      {"{7: 0, 'role': 'system', 'content': 'x'}", "SystemMessageExpression: expected string key"},
      {"{'role': 'system', 'content': 'x', 7: 0}", "SystemMessageExpression: expected string key"},
      {"{'role': 'developer', 7: 0}", "DeveloperMessageExpression: expected string key"},
      {"{'role': 'user', 'content': 'x', 7: 0}", "UserMessageExpression: expected string key"},
      {"{'role': 'developer'}", "DeveloperMessageExpression: missing content"},
      {"{'role': 'system', 'name': 'n'}", "SystemMessageExpression: missing content"},
      {"{'role': 'user'}", "UserMessageExpression: missing content"},
      {"{'role': 'developer', 'content': None}", "expected list"},
      {"{'role': 'developer', 'content': 5}", "expected list"},
      {"{'role': 'developer', 'content': ['a']}", "SimpleContentPart: expected dict"},
      {"{'role': 'developer', 'content': [{'type': 'text'}]}", "SimpleContentPart: missing text"},
      {"{'role': 'developer', 'content': [{'text': 5}]}", "expected string"},
      {"{'role': 'developer', 'content': 'x', 'name': 5}", "expected string"},
      {"{'role': 'user', 'content': None}", "expected list"},
      {"{'role': 'user', 'content': [{'type': 'audio'}]}", "RichContentPart: unknown type: audio"},
      // The tool scan stops once content and tool_call_id are held.
      {"{'role': 'tool', 'content': 'x', 'tool_call_id': 'c', 7: 0}",
       R"({"role":"tool","content":"x","tool_call_id":"c"})"},
      {"{'role': 'tool', 'content': 'x', 7: 0, 'tool_call_id': 'c'}",
       "ToolMessageExpression: expected string key"},
      {"{'role': 'tool', 'tool_call_id': None, 'content': 'x'}", "expected string"},
      {"{'role': 'tool', 'content': 'x'}", "ToolMessageExpression: missing tool_call_id"},
      {"{'role': 'tool', 'tool_call_id': 'c'}", "ToolMessageExpression: missing content"},
      {"{'role': 'tool'}", "ToolMessageExpression: missing content"},
  };
  // Each case runs through MessageExpression, so a role record's error appears with that record's
  // name.
  for (const auto& c : cases) {
    EXPECT_EQ(convert<msg::MessageExpression>(c.program), c.expected) << c.program;
  }
  // Each role conversion on its own.
  EXPECT_EQ(convert<msg::developer_message::DeveloperMessageExpression>("[]"),
            "DeveloperMessageExpression: expected dict");
  // Converting a role record directly still requires a dict, even without the role dispatch.
  EXPECT_EQ(convert<msg::system_message::SystemMessageExpression>("None"),
            "SystemMessageExpression: expected dict");
  EXPECT_EQ(convert<msg::user_message::UserMessageExpression>("'x'"),
            "UserMessageExpression: expected dict");
  EXPECT_EQ(convert<msg::tool_message::ToolMessageExpression>("1"),
            "ToolMessageExpression: expected dict");
}

// Text-only content takes a string or a list. A part's type is ignored, so a part typed image_url
// with text still becomes a text part. Extra keys, including integer keys, are skipped, and a
// tuple is not accepted as a list.
TEST(MessageStarlark, TextOnlyContent) {
  const Case content[] = {
      {"'abc'", R"("abc")"},
      {"[]", "[]"},
      {"[{'text': 'a'}, {'type': 'image_url', 'text': 'b', 1: 2}]",
       R"([{"type":"text","text":"a"},{"type":"text","text":"b"}])"},
      {"({'text': 'a'},)", "expected list"},
      {"[None]", "SimpleContentPart: expected dict"},
  };
  for (const auto& c : content) {
    EXPECT_EQ(convert<sc::SimpleContentExpression>(c.program), c.expected) << c.program;
  }
  // A part needs only text, and other keys such as text2 are ignored. A missing text and a None
  // text give different errors.
  const Case parts[] = {
      {"{'text': 'a', 'text2': 'b'}", R"({"type":"text","text":"a"})"},
      {"'a'", "SimpleContentPart: expected dict"},
      {"{}", "SimpleContentPart: missing text"},
      {"{'type': 'text'}", "SimpleContentPart: missing text"},
      {"{'text': None}", "expected string"},
  };
  for (const auto& c : parts) {
    // The literal part and its expression form must convert alike: each program gives the same
    // JSON or the same error for both.
    EXPECT_EQ(convert<sc::SimpleContentPart>(c.program), c.expected) << c.program;
    EXPECT_EQ(convert<sc::SimpleContentPartExpression>(c.program), c.expected) << c.program;
  }
}

}  // namespace
