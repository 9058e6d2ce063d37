// Laboratory execution records: chunks drawn from a used-up byte source and
// the entry readers' failure order from buffered content.
#include <gtest/gtest.h>

#include <vector>

#include "lib/rand/unstructured.hpp"
#include "lib/record/record.hpp"
#include "src/laboratories/executions/response/unary/laboratory_execution.hpp"
#include "src/random_values.hpp"
#include "tests/cpp/record_tables.hpp"

namespace {

namespace streaming = laboratories::executions::response::streaming;
using record_tables::Case;
using record_tables::round_trip;

TEST(LaboratoryRandom, UsedUpSourceGivesTheMinimalChunk) {
  const std::vector<uint8_t> none;
  // u draws from an empty byte vector, so every draw finds the source used up.
  rng::Unstructured u(none);
  auto chunk = record::draw<streaming::laboratory_execution_chunk::LaboratoryExecutionChunk>(u);
  ASSERT_TRUE(chunk.ok());
  EXPECT_EQ(record::to_json(chunk.value()),
            R"({"id":"","builders":[],"evaluations":[],"created":0,)"
            R"("object":"laboratory.execution.chunk"})");
}

TEST(LaboratoryEntries, FailureOrder) {
  using Evaluation = streaming::evaluation_chunk::EvaluationChunk;
  // Fields are checked in the order index, agent_index, id: each case supplies one more, and the
  // error names the next missing one, even when messages is present or absent.
  const Case cases[] = {
      {R"({"messages":[]})", "error: missing field `index`"},
      {R"({"index":0,"messages":[]})", "error: missing field `agent_index`"},
      {R"({"index":0,"agent_index":0})", "error: missing field `id`"},
      {R"({"index":0,"agent_index":0,"output":null,"id":"a","created":1,"messages":[],)"
       R"("object":"agent.completion.chunk","upstream":"mock","junk":[1]})",
       R"({"index":0,"agent_index":0,"id":"a","created":1,"messages":[],)"
       R"("object":"agent.completion.chunk","upstream":"mock"})"},
  };
  // The last case round-trips a full entry: the unknown junk field and the null output are
  // dropped, and the other fields keep their order.
  for (const auto& c : cases) EXPECT_EQ(round_trip<Evaluation>(c.input), c.expected) << c.input;
}

}  // namespace
