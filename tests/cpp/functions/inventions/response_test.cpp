// Invention and recursive invention records: entries read from buffered
// content, the compact JSON that orders a recursive invention's test form,
// and chunks drawn from a used-up source.
#include <gtest/gtest.h>

#include <string>

#include "lib/record/random.hpp"
#include "src/functions/inventions/recursive/response/unary/function_invention_recursive.hpp"
#include "src/functions/inventions/response/unary/function_invention.hpp"
#include "src/random_values.hpp"
#include "tests/cpp/record_tables.hpp"

namespace {

namespace inv = functions::inventions;
using inv::recursive::response::streaming::function_invention_chunk::FunctionInventionChunk;
using inv::recursive::response::streaming::function_invention_recursive_chunk::
    FunctionInventionRecursiveChunk;
using inv::recursive::response::unary::function_invention_recursive::FunctionInventionRecursive;
using InventionChunk = inv::response::streaming::function_invention_chunk::FunctionInventionChunk;
using record_tables::Case;
using record_tables::read;
using record_tables::round_trip;

// Each case reads a chunk and writes it back. Unknown keys such as "extra" are dropped, and keys
// are written in the chunk's own order. The state type index 3 is written as its name, and
// "object" may be a one-key map whose value is null or {} but not 1. A missing index is reported
// before other problems.
TEST(RecursiveInventionEntry, ReadFromContent) {
  const Case cases[] = {
      {R"({"extra":1,"index":3,"object":{"alpha.scalar.function.invention.chunk":null},"created":0,"completions":[],"id":"i",)"
       R"("state":{"type":3,"depth":0,"min_branch_width":0,"max_branch_width":0,"min_leaf_width":0,"max_leaf_width":0,"name":"","spec":""}})",
       R"({"index":3,"id":"i","completions":[],"state":{"type":"alpha.vector.leaf.function",)"
       R"("depth":0,"min_branch_width":0,"max_branch_width":0,"min_leaf_width":0,"max_leaf_width":0,"name":"","spec":""},)"
       R"("created":0,"object":"alpha.scalar.function.invention.chunk"})"},
      {R"({"index":0,"id":"i","completions":[],"created":0,"object":{"alpha.vector.function.invention.chunk":{}}})",
       R"({"index":0,"id":"i","completions":[],"created":0,"object":"alpha.vector.function.invention.chunk"})"},
      {R"({"index":0,"id":"i","completions":[],"created":0,"object":{"alpha.vector.function.invention.chunk":1}})",
       "error: invalid type: integer `1`, expected unit"},
      {R"({"id":"i","completions":[],"created":0})", "error: missing field `index`"},
      {R"({"index":0,"id":"i","created":0})", "error: missing field `completions`"},
      {R"({"index":0,"id":"i","completions":[5],"created":0,"object":"alpha.scalar.function.invention.chunk"})",
       "error: invalid type: integer `5`, expected struct AgentCompletionChunk"},
      {R"({"index":0,"id":"i","completions":[],"created":0,"object":"alpha.scalar.function.invention"})",
       "error: unknown variant `alpha.scalar.function.invention`, expected "
       "`alpha.scalar.function.invention.chunk` or `alpha.vector.function.invention.chunk`"},
  };
  // Each case prints its input on mismatch.
  for (const Case& c : cases) {
    EXPECT_EQ(round_trip<FunctionInventionChunk>(c.input), c.expected) << c.input;
  }
}

// The sort key of a final invention: all nine keys, null for an absent path,
// function or error, completions with every key of a final agent completion.
TEST(RecursiveInventionTestForm, SortKeyIsTheFinalInventionsCompactJson) {
  // Two inventions, with index 9 (and a completion) listed before index 2.
  auto chunk = read<FunctionInventionRecursiveChunk>(
      R"({"id":"r","inventions":[)"
      R"({"index":9,"id":"b","completions":[{"index":4,"id":"c","created":7,"messages":[],"object":"agent.completion.chunk","upstream":"mock"}],"created":5,"object":"alpha.scalar.function.invention.chunk"},)"
      R"({"index":2,"id":"a","completions":[],"created":6,"object":"alpha.scalar.function.invention.chunk"}],)"
      R"("created":1,"object":"alpha.scalar.function.invention.recursive.chunk"})");
  // from builds the final record, and normalize_for_tests must run before the comparisons. Per the
  // expectations, it blanks ids and created times, fills in default state and usage, reorders the
  // inventions and renumbers them.
  auto final_record = FunctionInventionRecursive::from(std::move(chunk));
  final_record.normalize_for_tests();
  // The default state and zero usage appear because the chunk carried neither.
  const std::string state =
      R"("state":{"type":"alpha.scalar.branch.function","depth":0,"min_branch_width":0,"max_branch_width":0,"min_leaf_width":0,"max_leaf_width":0,"name":"","spec":""})";
  const std::string usage =
      R"("usage":{"completion_tokens":0,"prompt_tokens":0,"total_tokens":0,"cost":0.0,"total_cost":0.0})";
  ASSERT_EQ(final_record.inventions.size(), 2u);
  // "]" (no completions) sorts before "{".
  EXPECT_EQ(
      record::to_json(final_record.inventions[0].inner),
      R"({"id":"","completions":[],)" + state +
          R"(,"path":null,"function":null,"created":0,"object":"alpha.scalar.function.invention",)" +
          usage + R"(,"error":null})");
  EXPECT_EQ(
      record::to_json(final_record.inventions[1].inner),
      R"({"id":"","completions":[{"index":4,"id":"","created":0,"messages":[],"object":"agent.completion",)" +
          usage + R"(,"upstream":"mock","error":null,"continuation":null}],)" + state +
          R"(,"path":null,"function":null,"created":0,"object":"alpha.scalar.function.invention",)" +
          usage + R"(,"error":null})");
  // The indexes become 0 and 1 in sorted order, replacing the chunk's 9 and 2.
  EXPECT_EQ(final_record.inventions[0].index, 0u);
  EXPECT_EQ(final_record.inventions[1].index, 1u);
}

// With no bytes, every field takes its smallest form: an empty id and empty lists, created 0 and
// the scalar object tag, with optional fields absent.
TEST(InventionRandom, UsedUpSourceGivesTheSmallestChunks) {
  rng::Unstructured empty(std::span<const uint8_t>{});
  auto chunk = record::draw<InventionChunk>(empty);
  ASSERT_TRUE(chunk.ok());
  EXPECT_EQ(
      record::to_json(chunk.value()),
      R"({"id":"","completions":[],"created":0,"object":"alpha.scalar.function.invention.chunk"})");
  // The same empty source is reused, so this draw also sees no bytes.
  auto recursive = record::draw<FunctionInventionRecursiveChunk>(empty);
  ASSERT_TRUE(recursive.ok());
  EXPECT_EQ(
      record::to_json(recursive.value()),
      R"({"id":"","inventions":[],"created":0,"object":"alpha.scalar.function.invention.recursive.chunk"})");
}

}  // namespace
