// The continuation text: strict base64, the four continuation records and
// the untagged union over them.
#include "src/agent/continuation.hpp"

#include <gtest/gtest.h>

#include <string>

#include "src/agent/continuation_base64.hpp"

namespace {

using agent::continuation::Continuation;
namespace base64 = agent::continuation_base64;

// base64::encode writes into an out-parameter, so this wraps it to return the text directly.
std::string encode(std::string_view bytes) {
  std::string out;
  base64::encode(bytes, out);
  return out;
}

TEST(ContinuationBase64, EncodesWithPadding) {
  // The cases cover inputs that leave zero, one and two bytes over, and "//79" and "+/8=" check
  // the '+' and '/' characters of the standard alphabet.
  const std::pair<std::string_view, std::string_view> cases[] = {{"", ""},
                                                                 {"f", "Zg=="},
                                                                 {"fo", "Zm8="},
                                                                 {"foo", "Zm9v"},
                                                                 {"foob", "Zm9vYg=="},
                                                                 {"\xff\xfe\xfd", "//79"},
                                                                 {"\xfb\xff", "+/8="}};
  // Each case is checked both ways, so decode must exactly invert encode.
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(encode(bytes), text) << text;
    auto back = base64::decode(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(*back, bytes) << text;
  }
}

TEST(ContinuationBase64, RefusesNonCanonicalText) {
  // The decoder refuses missing or extra padding, whitespace, the URL-safe '-' and '_', and
  // padding at the start, in the middle or on its own. It also refuses unused low bits that are
  // not zero: in "Zh==", 'h' is 33, binary 100001, and its last four bits must be zero for a
  // single byte.
  for (std::string_view text : {"Zg", "Zg=", "Zg===", "Zm8", "Zh==", "Zm9=", "Zm 9v", "Zm9v\n",
                                "Zm-v", "Zm_v", "=Zm9", "Zg==Zg==", "====", "Z===", "Zm=v"}) {
    EXPECT_FALSE(base64::decode(text).has_value()) << text;
  }
}

// The tests write continuations as plain JSON and encode them here before reading.
std::optional<Continuation> from_json(std::string_view json) {
  return Continuation::try_from_string(encode(json));
}

TEST(Continuation, ReadsEachKindByItsUpstream) {
  // The expected number is the variant's position: openrouter 0, claude_agent_sdk 1, codex_sdk 2,
  // mock 3. The last two cases show that the positional array form, any key order, unknown keys
  // and surrounding whitespace are all accepted.
  const std::pair<std::string_view, size_t> cases[] = {
      {R"({"upstream":"openrouter","messages":[],"mcp_sessions":{}})", 0},
      {R"({"upstream":"claude_agent_sdk","session_id":"s","mcp_sessions":{}})", 1},
      {R"({"upstream":"codex_sdk","thread_id":"t","mcp_sessions":{"a":"b"}})", 2},
      {R"({"upstream":"mock","messages":[{"role":"user","content":"hi"}],"mcp_sessions":{}})", 3},
      {R"(["codex_sdk","t1",{}])", 2},
      {R"( {"mcp_sessions":{},"extra":[1],"thread_id":"t","upstream":"codex_sdk"} )", 2},
  };
  for (const auto& [json, kind] : cases) {
    auto c = from_json(json);
    ASSERT_TRUE(c.has_value()) << json;
    EXPECT_EQ(c->value.index(), kind) << json;
  }
}

TEST(Continuation, RefusesWhatNoKindReads) {
  // The refused inputs include fields that belong to another kind, an unknown upstream, a missing
  // or non-string session map, a repeated upstream key, arrays of the wrong length, trailing text,
  // a string that is not valid UTF-8, and a bare number.
  for (std::string_view json : {
           "",
           R"({"upstream":"openrouter","session_id":"s","mcp_sessions":{}})",
           R"({"upstream":"unknown","messages":[],"mcp_sessions":{}})",
           R"({"upstream":"codex_sdk","thread_id":"t"})",
           R"({"upstream":"codex_sdk","thread_id":"t","mcp_sessions":{"a":1}})",
           R"({"upstream":"codex_sdk","thread_id":"t","upstream":"codex_sdk","mcp_sessions":{}})",
           R"(["codex_sdk","t1"])",
           R"(["codex_sdk","t1",{},1])",
           R"({"upstream":"codex_sdk","thread_id":"t","mcp_sessions":{}}x)",
           "\"\xff\"",
           "5",
       }) {
    EXPECT_FALSE(from_json(json).has_value()) << json;
  }
}

TEST(Continuation, RoundTripsThroughItsText) {
  // The key "z" appears twice inside mcp_sessions, although a repeated top-level key is refused
  // above.
  auto c = from_json(R"({"upstream":"claude_agent_sdk","session_id":"s1",)"
                     R"("mcp_sessions":{"z":"1","a":"2","z":"3"}})");
  ASSERT_TRUE(c.has_value());
  // A repeated session key keeps its first place and takes the later value.
  const auto& kind = std::get<1>(c->value);
  ASSERT_EQ(kind.mcp_sessions.entries.size(), 2u);
  EXPECT_EQ(kind.mcp_sessions.entries[0], (std::pair<std::string, std::string>{"z", "3"}));
  // Writing the continuation and reading it back must give an equal value.
  auto again = Continuation::try_from_string(c->to_string());
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, *c);
  c->clear_mcp_sessions();
  // After clearing, the text holds the fields in record order with an empty session map.
  EXPECT_EQ(*base64::decode(c->to_string()),
            R"({"upstream":"claude_agent_sdk","session_id":"s1","mcp_sessions":{}})");
}

}  // namespace
