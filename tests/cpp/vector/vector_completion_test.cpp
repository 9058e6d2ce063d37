// Reading vector completions from buffered content, as the records that hold
// them flattened do.
#include "src/vector/completions/response/unary/vector_completion.hpp"

#include <gtest/gtest.h>

#include "src/vector/completions/response/streaming/vector_completion_chunk.hpp"
#include "src/vector/completions/response/vote.hpp"
#include "tests/cpp/record_tables.hpp"

namespace {

using record_tables::Case;
using record_tables::round_trip;
using vector::completions::response::streaming::vector_completion_chunk::VectorCompletionChunk;
using vector::completions::response::vote::Vote;
namespace entry = vector::completions::response::streaming::agent_completion_chunk;

// Runs every case through round_trip<T> and tags a mismatch with its input, so the failing case
// shows in the report.
template <class T>
void check(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(round_trip<T>(c.input), c.expected) << c.input;
}

TEST(VectorCompletionReading, Votes) {
  // A Vote reads from a nine-element positional array and writes as an object without the null
  // eighth element, with integer vote and weight written as 1.0 and 2.0. Eight elements fail on
  // length, and object fields are type-checked.
  check<Vote>({
      {R"(["a",0,1,"p",["r"],[1],2,null,true])",
       R"({"agent":"a","swarm_index":0,"flat_swarm_index":1,"prompt_id":"p","responses_ids":["r"],)"
       R"("vote":[1.0],"weight":2.0,"from_cache":true})"},
      {R"(["a",0,1,"p",["r"],[1],2,null])",
       "error: invalid length 8, expected struct Vote with 9 elements"},
      {R"({"retry":1})", "error: invalid type: integer `1`, expected a boolean"},
      {R"({"vote":["0.5"]})", "error: invalid type: string \"0.5\", expected a number"},
  });
}

TEST(VectorCompletionReading, Entries) {
  // Fields shared by the entry cases, spliced into object texts by string concatenation.
  const char* chunk = R"("id":"c","created":1,"messages":[],"upstream":"mock")";
  // The object tag is read from a map keyed by its name and written back as a plain string, and
  // null is refused. The unknown "x" is dropped, index must be an unsigned integer, and with index
  // absent the missing field is reported even though id and created are mistyped.
  check<entry::AgentCompletionChunk>({
      {std::string(R"({"index":3,"x":1,"object":{"agent.completion.chunk":null},)") + chunk + "}",
       R"({"index":3,"id":"c","created":1,"messages":[],"object":"agent.completion.chunk",)"
       R"("upstream":"mock"})"},
      {R"({"id":5,"created":"x"})", "error: missing field `index`"},
      {R"({"index":1.5})", "error: invalid type: floating point `1.5`, expected u64"},
      {R"({"index":0,"id":"c","created":1,"messages":[],"object":"agent.completion.chunk"})",
       "error: missing field `upstream`"},
      {std::string(R"({"index":0,"object":null,)") + chunk + "}",
       "error: invalid type: unit value, expected string or map"},
      {"[0]", "error: invalid type: sequence, expected struct AgentCompletionChunk"},
  });
  // The chunk tag reads from the same map form, and the null usage is left out of the written
  // form. A tag string other than vector.completion.chunk is refused as an unknown variant.
  check<VectorCompletionChunk>({
      {R"({"id":"v","completions":[],"votes":[],"scores":[],"weights":[],"created":0,)"
       R"("swarm":"s","object":{"vector.completion.chunk":{}},"usage":null})",
       R"({"id":"v","completions":[],"votes":[],"scores":[],"weights":[],"created":0,)"
       R"("swarm":"s","object":"vector.completion.chunk"})"},
      {R"({"object":"vector.completion"})",
       "error: unknown variant `vector.completion`, expected `vector.completion.chunk`"},
  });
}

}  // namespace
