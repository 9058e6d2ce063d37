// Agent definitions below the Python boundary: the upstream kinds, MCP
// server entries and their duplicate rule, the kinds' readers on buffered
// content, and the written forms of the envelope with fallbacks and counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/agent/agent.hpp"
#include "src/agent/agent_with_fallbacks.hpp"
#include "src/agent/first_repeated.hpp"
#include "src/agent/mcp.hpp"
#include "src/agent/upstream.hpp"
#include "tests/cpp/record_tables.hpp"

namespace {

using record_tables::round_trip;

// Each case pairs an input JSON text with its expected written form or error; variant names are
// matched case-sensitively, so "Mock" fails and the error lists all five accepted texts in
// declaration order.
TEST(Upstream, ReadsItsFiveTexts) {
  const record_tables::Case cases[] = {
      {R"("unknown")", R"("unknown")"},
      {R"("openrouter")", R"("openrouter")"},
      {R"("claude_agent_sdk")", R"("claude_agent_sdk")"},
      {R"("codex_sdk")", R"("codex_sdk")"},
      {R"("mock")", R"("mock")"},
      {R"("Mock")",
       "error: unknown variant `Mock`, expected one of `unknown`, `openrouter`, "
       "`claude_agent_sdk`, `codex_sdk`, `mock`"},
  };
  for (const auto& c : cases) {
    // Streaming the input makes a failing case identify itself in the test output.
    EXPECT_EQ(round_trip<agent::upstream::Upstream>(c.input), c.expected) << c.input;
  }
}

// McpServer reads from a map or from a two-element sequence: a missing authorization becomes
// false, unknown keys such as "x" are dropped, and an explicit null authorization is a type error
// rather than the default.
TEST(McpServer, Reads) {
  // The sequence form gives two different length errors: too short names the struct and its two
  // elements, and too long names only the element count.
  const record_tables::Case cases[] = {
      {R"({"url":"u"})", R"({"url":"u","authorization":false})"},
      {R"({"url":"","authorization":true,"x":1})", R"({"url":"","authorization":true})"},
      {R"(["u"])", R"({"url":"u","authorization":false})"},
      {R"(["u",true])", R"({"url":"u","authorization":true})"},
      {R"({"authorization":true})", "error: missing field `url`"},
      {R"({"url":"u","authorization":null})",
       "error: invalid type: unit value, expected a boolean"},
      {"[]", "error: invalid length 0, expected struct McpServer with 2 elements"},
      {R"(["u",true,1])", "error: invalid length 3, expected 2 elements in sequence"},
      {"5", "error: invalid type: integer `5`, expected struct McpServer"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round_trip<agent::mcp::McpServer>(c.input), c.expected) << c.input;
  }
}

// prepare_field sorts by raw url bytes and then puts false before true; so "" comes first, "B"
// (0x42) comes before "a" (0x61), and ["a"] comes before ["a",true].
TEST(McpServers, PrepareSortsByUrlBytesThenFlag) {
  using Servers = std::vector<agent::mcp::McpServer>;
  // The list is wrapped in an optional because prepare_field takes one and can reset it to absent.
  auto prepared = [](std::string_view json_text) {
    std::optional<Servers> out = record_tables::read<Servers>(json_text);
    agent::mcp::mcp_servers::prepare_field(out);
    return out ? record::to_json(*out) : std::string("absent");
  };
  // An empty list comes back absent, not as an empty list.
  EXPECT_EQ(prepared("[]"), "absent");
  EXPECT_EQ(prepared(R"([["b"],["a"],["ab"],["B"],["a",true],[""]])"),
            R"([{"url":"","authorization":false},{"url":"B","authorization":false},)"
            R"({"url":"a","authorization":false},{"url":"a","authorization":true},)"
            R"({"url":"ab","authorization":false},{"url":"b","authorization":false}])");
  // Byte order is unsigned: a non-ASCII first byte sorts after every ASCII one.
  EXPECT_EQ(prepared(R"([["\u00e9"],["z"]])"),
            R"([{"url":"z","authorization":false},{"url":"é","authorization":false}])");
}

// The duplicate rule reports the first entry i that has an equal later
// entry, also on unsorted lists and on lists long enough to be counted
// rather than compared pairwise.
TEST(McpServers, DuplicateRule) {
  using Servers = std::vector<agent::mcp::McpServer>;
  // validate returns ok, or a message naming the duplicated entry's url in quotes.
  auto check = [](const Servers& servers) {
    auto r = agent::mcp::mcp_servers::validate(servers);
    return r.ok() ? std::string("ok") : r.error();
  };
  // The same url with a different authorization is not a duplicate, because equality covers both
  // fields.
  EXPECT_EQ(check(record_tables::read<Servers>(R"([["a"],["a",true]])")), "ok");
  // "x\"" at index 0 has its twin at index 3, while "b" repeats at indexes 1 and 2; entry 0 is
  // reported, and the quote inside the url is not escaped in the message.
  EXPECT_EQ(check(record_tables::read<Servers>(R"([["x\""],["b"],["b"],["x\""]])")),
            "`mcp_servers` contains duplicate entry: \"x\"\"");
  for (size_t n : {5u, 40u}) {
    Servers long_list;
    for (size_t i = 0; i < n; ++i) long_list.push_back({"u" + std::to_string(i), false});
    EXPECT_EQ(check(long_list), "ok") << n;
    // These are appended at n, n+1 and n+2: u3 true repeats at n and n+2, but u2 false at index 2
    // equals the entry at n+1, and 2 < n, so u2 is reported; the original u3 is false and matches
    // neither true copy.
    long_list.push_back({"u3", true});
    long_list.push_back({"u2", false});
    long_list.push_back({"u3", true});
    EXPECT_EQ(check(long_list), "`mcp_servers` contains duplicate entry: \"u2\"") << n;
  }
}

// The result is compared by address, so it must point into items itself; appending 2 and then 1
// makes elements 1 and 2 both repeated, and the earlier one, &items[1], is expected.
TEST(FirstRepeated, PairwiseAndCountedAgree) {
  for (size_t n : {3u, 16u, 17u, 100u}) {
    std::vector<int> items;
    for (size_t i = 0; i < n; ++i) items.push_back(static_cast<int>(i));
    EXPECT_EQ(agent::first_repeated(items), nullptr) << n;
    items.push_back(2);
    items.push_back(1);
    EXPECT_EQ(agent::first_repeated(items), &items[1]) << n;
  }
}

// Reader texts of the kinds themselves; inside the envelope they are
// replaced by the union's text.
TEST(AgentKinds, ReaderTexts) {
  using Codex = agent::codex_sdk::agent::AgentBase;
  using Mock = agent::mock::agent::AgentBase;
  // The map lacks model, so its missing-field error names model; the positional form with seven
  // elements is one short of the eight fields.
  EXPECT_EQ(round_trip<Codex>(R"({"upstream":"codex_sdk","output_mode":"instruction"})"),
            "error: missing field `model`");
  EXPECT_EQ(round_trip<Codex>(R"(["codex_sdk","m","instruction",null,null,null,null])"),
            "error: invalid length 7, expected struct AgentBase with 8 elements");
  // Mock's output_mode accepts exactly three texts, and error_probability 256 is just above the u8
  // range of 0 to 255.
  EXPECT_EQ(round_trip<Mock>(R"({"upstream":"mock","output_mode":"x"})"),
            "error: unknown variant `x`, expected one of `instruction`, `json_schema`, "
            "`tool_call`");
  EXPECT_EQ(round_trip<Mock>(R"({"upstream":"mock","output_mode":"tool_call",)"
                             R"("error_probability":256})"),
            "error: invalid value: integer `256`, expected u8");
  // The mock input has no output_mode, so none of the kinds can read it.
  EXPECT_EQ(round_trip<agent::agent::InlineAgentBase>(R"({"upstream":"mock"})"),
            "error: data did not match any variant of untagged enum InlineAgentBase");
  // RemoteAgentBase rejects a sequence outright instead of reading its fields by position.
  EXPECT_EQ(round_trip<agent::agent::RemoteAgentBase>("[]"),
            "error: invalid type: sequence, expected struct RemoteAgentBase");
}

// Keys that name a field by position (as record readers allow) choose the
// kind exactly as the kinds' own readers would.
TEST(AgentKinds, KindChosenByTheLeadingField) {
  // The order of keys in the map does not matter: upstream still selects mock, and the invalid
  // output_mode "x" then leaves only the union error.
  EXPECT_EQ(round_trip<agent::agent::InlineAgentBase>(R"({"output_mode":"x","upstream":"mock"})"),
            "error: data did not match any variant of untagged enum InlineAgentBase");
  // In positional form the first element "mock" selects the kind, 2 fills top_logprobs, and the
  // trailing nulls are omitted when the value is written back.
  EXPECT_EQ(
      round_trip<agent::agent::InlineAgentBase>(R"(["mock","tool_call",2,null,null,null,null])"),
      R"({"upstream":"mock","output_mode":"tool_call","top_logprobs":2})");
  // description comes before upstream here, yet the kind is still found, and the written form
  // keeps description first.
  EXPECT_EQ(round_trip<agent::agent::AgentBase>(R"({"description":"d","upstream":"mock",)"
                                                R"("output_mode":"tool_call"})"),
            R"({"description":"d","upstream":"mock","output_mode":"tool_call"})");
}

// The member form as supplied, written back (the inline swarm of a profile
// is written this way): count first, then the primary's keys and fallbacks,
// or the locator's keys.
TEST(SwarmMember, WrittenAsSupplied) {
  using Member = agent::agent::InlineAgentBaseWithFallbacksOrRemoteWithCount;
  // The written form always starts with count, which defaults to 1 when it is missing; an explicit
  // 0 is kept, a fallback's own count key is dropped, and a remote locator writes no fallbacks
  // even when the input has them.
  const record_tables::Case cases[] = {
      {R"({"upstream":"mock","output_mode":"tool_call"})",
       R"({"count":1,"upstream":"mock","output_mode":"tool_call"})"},
      {R"({"fallbacks":[{"upstream":"mock","output_mode":"instruction","count":3}],)"
       R"("upstream":"mock","output_mode":"tool_call","count":0})",
       R"({"count":0,"upstream":"mock","output_mode":"tool_call",)"
       R"("fallbacks":[{"upstream":"mock","output_mode":"instruction"}]})"},
      {R"({"remote":"github","owner":"o","repository":"r","commit":"c","fallbacks":[1],"count":2})",
       R"({"count":2,"remote":"github","owner":"o","repository":"r","commit":"c"})"},
      {R"({"count":-1,"remote":"mock","name":"n"})",
       "error: invalid value: integer `-1`, expected u64"},
      {R"({"remote":"mock"})",
       "error: data did not match any variant of untagged enum "
       "InlineAgentBaseWithFallbacksOrRemote"},
      {"[]",
       "error: invalid type: sequence, expected struct "
       "InlineAgentBaseWithFallbacksOrRemoteWithCount"},
  };
  // The failing cases each fail at a different layer: the u64 range of count, the inner union when
  // name is missing, and the outer struct, which accepts no sequence.
  for (const auto& c : cases) EXPECT_EQ(round_trip<Member>(c.input), c.expected) << c.input;
}

// The input has no ids, so the expected text reads them back from the converted value instead of
// spelling them out.
TEST(SwarmMember, ConvertedAndWrittenWithCount) {
  using agent::agent::RemoteAgentBaseWithFallbacks;
  auto stored = record_tables::read<RemoteAgentBaseWithFallbacks>(
      R"({"description":"d","upstream":"mock","output_mode":"tool_call","mode":"default",)"
      R"("fallbacks":[{"upstream":"mock","output_mode":"json_schema"}]})");
  // convert consumes the stored value and can fail, so the ASSERT stops the test before value() is
  // used.
  auto converted = std::move(stored).convert();
  ASSERT_TRUE(converted.ok()) << converted.error();
  const auto& inner = converted.value().agent;
  // full_id is the primary's id followed directly by the first fallback's id, with no separator.
  EXPECT_EQ(inner.full_id(), inner.agent.id() + (*inner.fallbacks)[0].id());
  agent::agent::AgentWithFallbacksWithCount member{3, {std::move(converted).value()}};
  const std::string primary = member.agent.inline_agent().agent.id();
  const std::string fallback = (*member.agent.inline_agent().fallbacks)[0].id();
  // Mode "default" does not appear in the written form, and each fallback gets its own id key
  // after the primary's keys.
  EXPECT_EQ(record::to_json(member),
            R"({"count":3,"description":"d","id":")" + primary +
                R"(","upstream":"mock","output_mode":"tool_call","fallbacks":[{"id":")" + fallback +
                R"(","upstream":"mock","output_mode":"json_schema"}]})");
}

}  // namespace
