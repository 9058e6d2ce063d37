// Swarm definitions below the Python boundary: the bare definition's
// reader and writer (also the inline swarm of a function profile) and the
// swarm identifier's bytes.
#include "src/swarm/swarm.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "src/content_id.hpp"
#include "tests/cpp/record_tables.hpp"

namespace {

using record_tables::round_trip;
using swarm::swarm::InlineSwarmBase;

// Each case pairs an input text with what round_trip gives back: the written JSON when the input
// reads, or the reader's error text. The cases show a count of 1 added to an agent, an unknown
// field and null weights dropped, an integer weight inside a weight object written as 1.0, a
// two-element array read as agents then weights, and length, missing-field and type errors.
TEST(InlineSwarmBase, ReadsAndWrites) {
  const record_tables::Case cases[] = {
      {R"({"agents":[{"remote":"mock","name":"n"}]})",
       R"({"agents":[{"count":1,"remote":"mock","name":"n"}]})"},
      {R"({"weights":null,"x":1,"agents":[]})", R"({"agents":[]})"},
      {R"({"agents":[],"weights":[{"weight":1,"invert":false}]})",
       R"({"agents":[],"weights":[{"weight":1.0,"invert":false}]})"},
      {R"([[],[0.5]])", R"({"agents":[],"weights":[0.5]})"},
      {R"([[],null])", R"({"agents":[]})"},
      {R"([[]])", "error: invalid length 1, expected struct InlineSwarmBase with 2 elements"},
      {R"([[],null,null])", "error: invalid length 3, expected 2 elements in sequence"},
      {R"({"weights":[1]})", "error: missing field `agents`"},
      {R"({"agents":5})", "error: invalid type: integer `5`, expected a sequence"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(round_trip<InlineSwarmBase>(c.input), c.expected) << c.input;
}

TEST(InlineSwarmBase, CopiesAreDeep) {
  // The agent nests a fallback agent, so the copy must also carry over the nested list.
  auto original = record_tables::read<InlineSwarmBase>(
      R"({"agents":[{"upstream":"mock","output_mode":"tool_call","fallbacks":[)"
      R"({"upstream":"mock","output_mode":"instruction"}]}],"weights":[1]})");
  InlineSwarmBase copy = original;
  EXPECT_EQ(copy, original);
  // Equal JSON text is checked alongside equality so both comparison paths agree on the copy.
  EXPECT_EQ(record::to_json(copy), record::to_json(original));
}

// swarm_id is expected to hash, in order, each full identifier followed by its count as eight
// little-endian bytes.
TEST(SwarmId, HashesFullIdentifiersAndLittleEndianCounts) {
  const std::string a(22, 'A');
  const std::string b = std::string(22, 'B') + std::string(22, 'C');
  std::string bytes =
      a + std::string("\x02\0\0\0\0\0\0\0", 8) + b + std::string("\x01\0\0\0\0\0\0\0", 8);
  // 22 bytes of a, 8 count bytes, 44 bytes of b and 8 count bytes give 82.
  ASSERT_EQ(bytes.size(), 82u);
  EXPECT_EQ(swarm::swarm::swarm_id({{a, 2}, {b, 1}}), content_id::of_bytes(bytes));
  // The count (1 << 56) | 0x80 sets the first and last bytes, so writing it in the wrong byte
  // order would show.
  std::string big = a + std::string("\x80\0\0\0\0\0\0\x01", 8);
  EXPECT_EQ(swarm::swarm::swarm_id({{a, (uint64_t{1} << 56) | 0x80}}), content_id::of_bytes(big));
}

}  // namespace
