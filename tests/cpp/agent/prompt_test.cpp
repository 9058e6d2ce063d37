// Prompt canonicalisation and the prompt identifier: merging of chained
// neighbours, prepared contents and names, and which prompts share an
// identifier.
#include "src/agent/completions/message/prompt.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/json/parse.hpp"
#include "src/content_id.hpp"

namespace {

namespace msg = agent::completions::message;
namespace prompt = agent::completions::message::prompt;
using Prompt = std::vector<msg::Message>;

// Parses the JSON, converts it to record content and reads a Prompt. Any failure is recorded as a
// non-fatal test failure, and an empty prompt is returned so the calling test carries on.
Prompt read(std::string_view json_text) {
  auto v = json::parse(json_text);
  EXPECT_TRUE(v.ok()) << json_text;
  auto r = record::from_content<Prompt>(record::content_from_json(v.value()));
  EXPECT_TRUE(r.ok()) << json_text << ": " << (r.ok() ? "" : r.error().message);
  return r.ok() ? std::move(r).value() : Prompt{};
}

// Canonicalises the prompt in place with prepare, then writes it as compact JSON.
std::string prepared(std::string_view json_text) {
  Prompt p = read(json_text);
  prompt::prepare(p);
  return record::to_json(p);
}

// The identifier is always taken after prepare, so prompts with equal canonical forms get equal
// identifiers.
std::string id_of(std::string_view json_text) {
  Prompt p = read(json_text);
  prompt::prepare(p);
  return prompt::id(p);
}

// Neighbouring user messages, or neighbouring system messages, merge when their names agree or one
// is absent or empty; the merged message keeps the first non-empty name. In the "compared with the
// merged message" case, a and b(x) merge into ab named x. c, named y, then differs from x and
// stays apart. Assistants and tools never merge.
TEST(Prompt, Prepare) {
  // name labels the case in failure output.
  struct Case {
    std::string_view name;
    std::string_view input;
    std::string_view expected;
  };
  const Case cases[] = {
      {"empty", "[]", "[]"},
      {"parts joined", R"([{"role":"developer","content":[["text","a"],["text","b"]]}])",
       R"([{"role":"developer","content":"ab"}])"},
      {"no parts", R"([{"role":"developer","content":[]}])",
       R"([{"role":"developer","content":""}])"},
      {"users merge with no separator",
       R"([{"role":"user","content":"a"},{"role":"user","content":"b"}])",
       R"([{"role":"user","content":"ab"}])"},
      {"different names stay apart",
       R"([{"role":"system","content":"a","name":"a"},{"role":"system","content":"b","name":"b"}])",
       R"([{"role":"system","content":"a","name":"a"},{"role":"system","content":"b","name":"b"}])"},
      {"same names merge",
       R"([{"role":"system","content":"a","name":"a"},{"role":"system","content":"b","name":"a"}])",
       R"([{"role":"system","content":"ab","name":"a"}])"},
      {"names are case-sensitive",
       R"([{"role":"system","content":"a","name":"a"},{"role":"system","content":"b","name":"A"}])",
       R"([{"role":"system","content":"a","name":"a"},{"role":"system","content":"b","name":"A"}])"},
      {"empty name dropped, then the later name taken",
       R"([{"role":"system","content":"a","name":""},{"role":"system","content":"b","name":"x"}])",
       R"([{"role":"system","content":"ab","name":"x"}])"},
      {"a kept name is never replaced",
       R"([{"role":"user","content":"a","name":"x"},{"role":"user","content":"b"},{"role":"user","content":"c","name":"x"}])",
       R"([{"role":"user","content":"abc","name":"x"}])"},
      {"compared with the merged message, not the former neighbour",
       R"([{"role":"user","content":"a"},{"role":"user","content":"b","name":"x"},{"role":"user","content":"c","name":"y"}])",
       R"([{"role":"user","content":"ab","name":"x"},{"role":"user","content":"c","name":"y"}])"},
      {"developer and system never merge",
       R"([{"role":"developer","content":"a"},{"role":"system","content":"b"}])",
       R"([{"role":"developer","content":"a"},{"role":"system","content":"b"}])"},
      {"assistants never merge",
       R"([{"role":"assistant","content":"a"},{"role":"assistant","content":"b"}])",
       R"([{"role":"assistant","content":"a"},{"role":"assistant","content":"b"}])"},
      {"tools never merge",
       R"([{"role":"tool","content":"a","tool_call_id":"c"},{"role":"tool","content":"b","tool_call_id":"c"}])",
       R"([{"role":"tool","content":"a","tool_call_id":"c"},{"role":"tool","content":"b","tool_call_id":"c"}])"},
      {"only neighbours chain",
       R"([{"role":"user","content":"a"},{"role":"assistant","content":"x"},{"role":"user","content":"b"}])",
       R"([{"role":"user","content":"a"},{"role":"assistant","content":"x"},{"role":"user","content":"b"}])"},
      {"empty text dropped beside an image",
       R"([{"role":"user","content":""},{"role":"user","content":[{"type":"image_url","image_url":{"url":"u"}}]}])",
       R"([{"role":"user","content":[{"type":"image_url","image_url":{"url":"u"}}]}])"},
      {"a lone empty text stays", R"([{"role":"user","content":""}])",
       R"([{"role":"user","content":""}])"},
      {"empty tool_call_id kept", R"([{"role":"tool","content":[["text","r"]],"tool_call_id":""}])",
       R"([{"role":"tool","content":"r","tool_call_id":""}])"},
      {"assistant prepared",
       R"([{"role":"assistant","content":"","name":"","refusal":"","reasoning":"","tool_calls":[{"type":"function","id":"","function":{"name":"","arguments":""}}]}])",
       R"([{"role":"assistant"}])"},
      {"user name emptied", R"([{"role":"user","content":"a","name":""}])",
       R"([{"role":"user","content":"a"}])"},
      {"merged user texts joined again",
       R"([{"role":"user","content":[["text","a"],{"type":"image_url","image_url":{"url":"u"}}]},{"role":"user","content":"b"},{"role":"user","content":[["text","c"]]}])",
       R"([{"role":"user","content":[{"type":"text","text":"a"},{"type":"image_url","image_url":{"url":"u"}},{"type":"text","text":"bc"}]}])"},
      {"the worked example",
       R"([{"role":"system","content":[{"type":"text","text":"a"},{"type":"text","text":"b"}]},{"role":"system","content":"c"},{"role":"user","content":"hi"}])",
       R"([{"role":"system","content":"abc"},{"role":"user","content":"hi"}])"},
  };
  for (const auto& c : cases) {
    const std::string once = prepared(c.input);
    EXPECT_EQ(once, c.expected) << c.name;
    // Re-reading the written output also checks that every prepared prompt is itself readable, and
    // that preparing it again changes nothing.
    EXPECT_EQ(prepared(once), once) << c.name << ": preparing twice changes it";
  }
}

// is_chain decides whether two messages may merge, and it works on any pair, not only neighbours.
// p[0] (no name) chains with p[3] (name y), but p[2] (x) and p[3] (y) do not. A user and a
// developer do not chain, and two assistants never do.
TEST(Prompt, IsChain) {
  const Prompt p =
      read(R"([{"role":"user","content":"a"},{"role":"user","content":"b","name":""},)"
           R"({"role":"user","content":"c","name":"x"},{"role":"user","content":"d","name":"y"},)"
           R"({"role":"developer","content":"e"},{"role":"assistant"},{"role":"assistant"}])");
  EXPECT_TRUE(prompt::is_chain(p[0], p[1]));
  EXPECT_TRUE(prompt::is_chain(p[1], p[2]));  // an empty name chains with any name
  EXPECT_TRUE(prompt::is_chain(p[0], p[3]));
  EXPECT_FALSE(prompt::is_chain(p[2], p[3]));
  EXPECT_FALSE(prompt::is_chain(p[3], p[4]));
  EXPECT_FALSE(prompt::is_chain(p[5], p[6]));
}

// The identifier is content_id::of_bytes over exactly the compact JSON of the prepared list, so
// the worked example's identifier equals that of its canonical text.
TEST(Prompt, IdentifierBytes) {
  // The identifier of the canonical list's compact JSON and nothing else.
  EXPECT_EQ(id_of("[]"), ::content_id::of_bytes("[]"));
  EXPECT_EQ(
      id_of(
          R"([{"role":"system","content":[["text","a"],["text","b"]]},{"role":"system","content":"c"},{"role":"user","content":"hi"}])"),
      ::content_id::of_bytes(
          R"([{"role":"system","content":"abc"},{"role":"user","content":"hi"}])"));
  EXPECT_EQ(id_of("[]").size(), 22u);
}

// Each pair canonicalises to one list. Joined parts, merged neighbours, an empty name, input key
// order, an empty text beside an image, the detail auto and the positional assistant form with
// empty fields all vanish in prepare.
TEST(Prompt, SharedIdentifiers) {
  const std::pair<std::string_view, std::string_view> same[] = {
      {R"([{"role":"user","content":"ab"}])",
       R"([{"role":"user","content":[["text","a"],["text","b"]]}])"},
      {R"([{"role":"system","content":"ab"}])",
       R"([{"role":"system","content":"a"},{"role":"system","content":"b"}])"},
      {R"([{"role":"system","content":"a"}])", R"([{"role":"system","content":"a","name":""}])"},
      {R"([{"role":"user","content":"ab","name":"n"}])",
       R"([{"role":"user","content":"a","name":""},{"content":"b","name":"n","role":"user"}])"},
      {R"([{"role":"user","content":[{"type":"image_url","image_url":{"url":"u"}}]}])",
       R"([{"role":"user","content":[["text",""],{"type":"image_url","image_url":{"url":"u","detail":"auto"}}]}])"},
      {R"([{"role":"assistant"}])", R"([["assistant","",null,"",[],null]])"},
  };
  for (const auto& [a, b] : same) EXPECT_EQ(id_of(a), id_of(b)) << a << " / " << b;

  // After prepare, each entry differs from every other in order, role, name case, content, an
  // assistant between users, or tool_call_id; the empty list is included too.
  const std::string_view distinct[] = {
      R"([{"role":"user","content":"a"},{"role":"system","content":"b"}])",
      R"([{"role":"system","content":"b"},{"role":"user","content":"a"}])",
      R"([{"role":"developer","content":"b"},{"role":"user","content":"a"}])",
      R"([{"role":"system","content":"b","name":"n"},{"role":"user","content":"a"}])",
      R"([{"role":"system","content":"b","name":"N"},{"role":"user","content":"a"}])",
      R"([{"role":"system","content":"c","name":"N"},{"role":"user","content":"a"}])",
      R"([{"role":"user","content":"a"},{"role":"assistant"},{"role":"user","content":"a"}])",
      R"([{"role":"user","content":"aa"}])",
      R"([{"role":"tool","content":"a","tool_call_id":""}])",
      R"([{"role":"tool","content":"a","tool_call_id":"c"}])",
      "[]",
  };
  // Every pair is compared once: with 11 prompts that is 55 comparisons.
  std::vector<std::string> ids;
  for (std::string_view p : distinct) ids.push_back(id_of(p));
  for (size_t i = 0; i < ids.size(); ++i) {
    for (size_t j = i + 1; j < ids.size(); ++j) {
      EXPECT_NE(ids[i], ids[j]) << distinct[i] << " / " << distinct[j];
    }
  }
}

}  // namespace
