// Reading the records of an agent completion from buffered content: the
// texts that the untagged message lists hide from Python.
#include <gtest/gtest.h>

#include "lib/json/parse.hpp"
#include "src/agent/completions/response/logprobs.hpp"
#include "src/agent/completions/response/streaming/assistant_response_chunk.hpp"
#include "src/agent/completions/response/tool_response.hpp"
#include "src/agent/completions/response/unary/agent_completion.hpp"
#include "src/agent/completions/response/upstream_usage.hpp"
#include "src/agent/completions/response/usage.hpp"
#include "tests/cpp/record_tables.hpp"

namespace {

using namespace agent::completions::response;
using record_tables::Case;
using record_tables::round_trip;

// The expected strings show that round_trip returns either the record rewritten as JSON or "error:
// " followed by the reader's reason, so one table can mix accepted inputs and refused ones; each
// failure is reported with its input.
template <class T>
void check(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(round_trip<T>(c.input), c.expected) << c.input;
}

TEST(CompletionResponseReading, Usage) {
  // The first case shows the positional form takes exactly eight slots: null slots are left out
  // when written, and the integer total cost comes back as 1.0. Nested records are read as they
  // are met, so the cost_details case reports its own missing field before the outer record's
  // missing ones.
  check<usage::Usage>({
      {R"([1,2,3,null,{},0.5,null,1])",
       R"({"completion_tokens":1,"prompt_tokens":2,"total_tokens":3,)"
       R"("prompt_tokens_details":{},"cost":0.5,"total_cost":1.0})"},
      {"[1,2,3,null,null,0,null]",
       "error: invalid length 7, expected struct Usage with 8 elements"},
      {"[1,2,3,null,null,0,null,0,9]", "error: invalid length 9, expected 8 elements in sequence"},
      {"{}", "error: missing field `completion_tokens`"},
      {R"({"completion_tokens":1,"prompt_tokens":2,"total_tokens":3})",
       "error: missing field `cost`"},
      {R"({"completion_tokens":3.0})", "error: invalid type: floating point `3.0`, expected u64"},
      {R"({"completion_tokens":-1})", "error: invalid value: integer `-1`, expected u64"},
      {R"({"cost":"0.5"})", "error: invalid type: string \"0.5\", expected a number"},
      {R"({"cost_details":{}})", "error: missing field `upstream_inference_cost`"},
      {R"("x")", "error: invalid type: string \"x\", expected struct Usage"},
  });
}

TEST(CompletionResponseReading, UpstreamUsage) {
  // These are the shared usage fields as an object prefix. Each case below adds one more upstream
  // field, which shows that cost_multiplier and then is_byok are required. is_byok must be a JSON
  // boolean, not 1.
  const char* eight =
      R"("completion_tokens":1,"prompt_tokens":2,"total_tokens":3,"cost":0,"total_cost":0)";
  check<upstream_usage::UpstreamUsage>({
      {std::string("{") + eight + "}", "error: missing field `cost_multiplier`"},
      {std::string("{") + eight + R"(,"cost_multiplier":2})", "error: missing field `is_byok`"},
      {std::string("{") + eight + R"(,"cost_multiplier":2,"is_byok":1})",
       "error: invalid type: integer `1`, expected a boolean"},
      {"[1,2,3,null,null,0,null,0,2,true]",
       R"({"completion_tokens":1,"prompt_tokens":2,"total_tokens":3,"cost":0.0,)"
       R"("total_cost":0.0,"cost_multiplier":2.0,"is_byok":true})"},
  });
}

// completion_tokens is present and the other required fields are absent, yet the error names the
// duplicate. So the repeated key is refused before any missing field is reported.
TEST(CompletionResponseReading, RepeatedKeyIsRefused) {
  // Keeping repeated keys lets both "cost" entries reach the record reader, so the refusal comes
  // from the reader and not from the parser.
  auto v =
      json::parse(R"({"completion_tokens":1,"cost":1,"cost":2})", {.keep_repeated_keys = true});
  ASSERT_TRUE(v.ok());
  auto r = record::from_content<usage::Usage>(record::content_from_json(*v));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "duplicate field `cost`");
}

TEST(CompletionResponseReading, Logprobs) {
  // In this record, bytes and logprob may be null and are then written as explicit nulls, unlike
  // the omitted nulls in Usage. Each byte must fit in u8, so 256 is refused.
  check<logprobs::TopLogprob>({
      {R"(["a",null,null])", R"({"token":"a","bytes":null,"logprob":null})"},
      {R"(["a",[104,105],-1])", R"({"token":"a","bytes":[104,105],"logprob":-1.0})"},
      {R"(["a",null])", "error: invalid length 2, expected struct TopLogprob with 3 elements"},
      {R"(["a",null,null,4])", "error: invalid length 4, expected 3 elements in sequence"},
      {R"({"token":"a"})", "error: missing field `logprob`"},
      {R"({"token":"a","logprob":1,"bytes":[256]})",
       "error: invalid value: integer `256`, expected u8"},
  });
  // The unknown "index" key is ignored, and the missing bytes are written as null. Here logprob
  // cannot be null, although it can in TopLogprob, and top_logprobs must be a list rather than
  // null.
  check<logprobs::Logprob>({
      {R"({"token":"a","logprob":-0.5,"top_logprobs":[],"index":[]})",
       R"({"token":"a","bytes":null,"logprob":-0.5,"top_logprobs":[]})"},
      {R"({"token":"a","logprob":1,"top_logprobs":null})",
       "error: invalid type: unit value, expected a sequence"},
      {R"({"token":"a","logprob":null,"top_logprobs":[]})",
       "error: invalid type: unit value, expected a number"},
  });
  // With no fields given, both lists are written as null.
  check<logprobs::Logprobs>({{"{}", R"({"content":null,"refusal":null})"}});
}

TEST(CompletionResponseReading, MessageForms) {
  using streaming::assistant_response_chunk::AssistantResponseChunk;
  // The positional form needs sixteen slots. finish_reason accepts only the lower-case names, and
  // the role tag must be "assistant".
  check<AssistantResponseChunk>({
      {R"({"role":"assistant","index":0,"created":1,"agent":"a","model":"m"})",
       "error: missing field `upstream_id`"},
      {R"(["assistant",0,1,"a","m","u",null,null,null,null,null,null,null,null,null])",
       "error: invalid length 15, expected struct AssistantResponseChunk with 16 elements"},
      {R"({"role":"assistant","index":0,"created":1,"agent":"a","model":"m","upstream_id":"",)"
       R"("finish_reason":"Stop"})",
       "error: unknown variant `Stop`, expected one of `stop`, `length`, `tool_calls`, "
       "`content_filter`, `error`"},
      {R"({"role":"tool"})", "error: unknown variant `tool`, expected `assistant`"},
  });
  // Missing fields are reported in field order: role, then index, then tool_call_id. Content that
  // is a number fits no RichContent variant. Unlike the other records, this one has no positional
  // form, so any array is refused.
  check<tool_response::ToolResponse>({
      {"{}", "error: missing field `role`"},
      {R"({"role":"tool"})", "error: missing field `index`"},
      {R"({"role":"tool","index":0,"content":"c"})", "error: missing field `tool_call_id`"},
      {R"({"role":"tool","index":0,"content":5,"tool_call_id":"t"})",
       "error: data did not match any variant of untagged enum RichContent"},
      {R"(["tool",0,"c","t"])", "error: invalid type: sequence, expected struct ToolResponse"},
  });
}

TEST(CompletionResponseWriting, FinalRecordAsCompactJson) {
  // The text the vector completion test form sorts by: every key written,
  // absent values as null, decimals in the float form.
  auto chunk = record_tables::read<streaming::agent_completion_chunk::AgentCompletionChunk>(
      R"({"id":"c","created":1,"object":"agent.completion.chunk","upstream":"mock","messages":[)"
      R"({"role":"assistant","index":0,"created":2,"agent":"a","model":"m","upstream_id":"u",)"
      R"("tool_calls":[{"index":3}]},{"role":"tool","index":1,"content":"r","tool_call_id":"t"}]})");
  // The conversion consumes the streaming chunk, filling in whatever the chunk left unset.
  auto final = unary::agent_completion::AgentCompletion::from(std::move(chunk));
  // The tool call given only an index becomes a function call with empty id, name and arguments,
  // and its index is dropped. The missing finish_reason becomes "error" and the missing usages
  // become zeros. The message usage carries cost_multiplier and is_byok, while the top-level usage
  // does not.
  EXPECT_EQ(record::to_json(final),
            R"({"id":"c","created":1,"messages":[{"role":"assistant","index":0,"created":2,)"
            R"("agent":"a","model":"m","upstream_id":"u","tool_calls":[{"type":"function","id":"",)"
            R"("function":{"name":"","arguments":""}}],"content":null,"refusal":null,)"
            R"("finish_reason":"error","logprobs":null,"usage":{"completion_tokens":0,)"
            R"("prompt_tokens":0,"total_tokens":0,"cost":0.0,"total_cost":0.0,)"
            R"("cost_multiplier":0.0,"is_byok":false}},{"role":"tool","index":1,"content":"r",)"
            R"("tool_call_id":"t"}],"object":"agent.completion","usage":{"completion_tokens":0,)"
            R"("prompt_tokens":0,"total_tokens":0,"cost":0.0,"total_cost":0.0},)"
            R"("upstream":"mock","error":null,"continuation":null})");
}

}  // namespace
