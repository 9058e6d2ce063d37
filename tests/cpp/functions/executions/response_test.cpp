// Function execution records: what Python cannot reach through the task
// union (whose one text masks every failure inside an entry): the entry
// readers' failure order, keys and tags given as byte strings, the output
// and summary forms of buffered content, and chunks drawn from a used-up
// byte source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/rand/unstructured.hpp"
#include "lib/record/record.hpp"
#include "src/functions/executions/response/unary/task.hpp"
#include "src/random_values.hpp"
#include "tests/cpp/record_tables.hpp"

namespace {

namespace streaming = functions::executions::response::streaming;
using record_tables::Case;
using record_tables::round_trip;
using FunctionTask = streaming::function_execution_task_chunk::FunctionExecutionTaskChunk;
using VectorTask = streaming::vector_completion_task_chunk::VectorCompletionTaskChunk;
using Chunk = streaming::function_execution_chunk::FunctionExecutionChunk;
using Summary = streaming::reasoning_summary_chunk::ReasoningSummaryChunk;
using Output = functions::executions::response::output::Output;

// Keys of the execution record held inside a task entry; entry puts the entry's own keys before
// them.
constexpr std::string_view kExecution =
    R"("id":"e","tasks":[],"created":1,"object":"scalar.function.execution.chunk")";

// Builds one JSON object from the entry's own keys followed by kExecution's.
std::string entry(std::string_view own) {
  return "{" + std::string(own) + "," + std::string(kExecution) + "}";
}

TEST(FunctionTaskEntry, FailureOrder) {
  const std::string own_keys_anywhere =
      entry(R"("task_path":[1,2],"index":3,"task_index":4,"swiss_round":null)");
  const Case cases[] = {
      // own keys may stand anywhere; the held execution takes the rest
      {own_keys_anywhere,
       R"({"index":3,"task_index":4,"task_path":[1,2],"id":"e","tasks":[],"created":1,)"
       R"("function":null,"profile":null,"object":"scalar.function.execution.chunk"})"},
      // a bad own value is met before any missing key
      {R"({"index":-1})", "error: invalid value: integer `-1`, expected u64"},
      // missing own keys in declared order, before the held record's
      {R"({"task_path":[],"id":"e"})", "error: missing field `index`"},
      {R"({"index":0,"task_path":[]})", "error: missing field `task_index`"},
      {R"({"index":0,"task_index":0})", "error: missing field `task_path`"},
      {R"({"index":0,"task_index":0,"task_path":[]})", "error: missing field `id`"},
      {"[]", "error: invalid type: sequence, expected struct FunctionExecutionTaskChunk"},
  };
  // round_trip reads the input and writes it back as JSON, or returns "error: " plus the reading
  // error.
  for (const auto& c : cases) EXPECT_EQ(round_trip<FunctionTask>(c.input), c.expected) << c.input;
}

TEST(FunctionTaskEntry, RepeatedOwnKeyAndBytesKeys) {
  record::ContentMap m;
  m.emplace_back(record::Content(std::string("index")), record::Content(uint64_t{1}));
  // The same name given once as text and once as bytes counts as one key seen twice.
  m.emplace_back(record::Content(record::Bytes{"index"}), record::Content(uint64_t{2}));
  auto r = record::from_content<FunctionTask>(record::Content(m));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "duplicate field `index`");

  // Byte-string keys and a byte-string tag read as their texts.
  auto c = record_tables::content(entry(R"("index":0,"task_index":0,"task_path":[])"));
  for (auto& [k, v] : c.as_map()) {
    // Turns the task_path and created keys into byte strings in place.
    if (k.as_string() == "task_path" || k.as_string() == "created") {
      k = record::Content(record::Bytes{k.as_string()});
    }
    // The kind check skips keys already turned into bytes, so only the text key object has its
    // value replaced.
    if (k.kind() == record::Content::Kind::kString && k.as_string() == "object") {
      v = record::Content(record::Bytes{"vector.function.execution.chunk"});
    }
  }
  auto read = record::from_content<FunctionTask>(c);
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_EQ(read.value().inner.object, streaming::object::Object::kVector);
  // created is still read as 1 through its byte-string key.
  EXPECT_EQ(read.value().inner.created, 1u);
}

TEST(VectorTaskEntry, ErrorIsTheEntrysOwn) {
  const std::string vector_keys =
      R"("id":"v","completions":[],"votes":[],"scores":[],"weights":[],"created":1,)"
      R"("swarm":"s","object":"vector.completion.chunk")";
  auto t = record_tables::read<VectorTask>(R"({"index":0,"task_index":1,"task_path":[],)" +
                                           vector_keys + R"(,"error":{"code":2,"message":"m"}})");
  ASSERT_TRUE(t.error.has_value());
  EXPECT_EQ(t.error->code, 2);
  EXPECT_EQ(round_trip<VectorTask>(
                R"({"index":0,"task_index":0,"task_path":[],"error":{"code":70000,"message":1}})"),
            "error: invalid value: integer `70000`, expected u16");
}

TEST(ExecutionParts, OutputAndSummaryFromBufferedContent) {
  const Case outputs[] = {
      {R"({"output":0.5,"other":1})", R"({"output":0.5})"},
      {"[0.5]", R"({"output":0.5})"},
      {"[]", "error: invalid length 0, expected struct Output with 1 element"},
      {"{}", "error: missing field `output`"},
      {"3", "error: invalid type: integer `3`, expected struct Output"},
  };
  for (const auto& c : outputs) EXPECT_EQ(round_trip<Output>(c.input), c.expected) << c.input;
  EXPECT_EQ(round_trip<Summary>("[]"),
            "error: invalid type: sequence, expected struct ReasoningSummaryChunk");
  auto s = record_tables::read<Summary>(
      R"({"id":"a","created":1,"messages":[],"object":"agent.completion.chunk",)"
      R"("upstream":"mock","error":{"code":1,"message":null}})");
  // The error key lands on the summary's own error, so the inner record's error stays empty.
  EXPECT_TRUE(s.error.has_value());
  EXPECT_FALSE(s.inner.error.has_value());
}

TEST(ExecutionTag, PositionsInBufferedContent) {
  const Case cases[] = {
      {R"({"id":"","tasks":[],"created":0,"object":1})", "vector.function.execution.chunk"},
      {R"({"id":"","tasks":[],"created":0,"object":2})",
       "error: invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {R"({"id":"","tasks":[],"created":0,"object":{"vector.function.execution.chunk":{}}})",
       "vector.function.execution.chunk"},
      {R"({"id":"","tasks":[],"created":0,"object":{"vector.function.execution.chunk":1}})",
       "error"},
  };
  for (const auto& c : cases) {
    std::string got = round_trip<Chunk>(c.input);
    // Three forms of expectation: "error" checks only the prefix, other error texts must match
    // exactly, and anything else must appear in the JSON written back.
    if (c.expected == "error") {
      EXPECT_EQ(got.rfind("error: ", 0), 0u) << c.input;
    } else if (c.expected.rfind("error", 0) == 0) {
      EXPECT_EQ(got, c.expected) << c.input;
    } else {
      EXPECT_NE(got.find(std::string(c.expected)), std::string::npos) << got;
    }
  }
}

TEST(ExecutionRandom, UsedUpSourceGivesTheMinimalChunk) {
  const std::vector<uint8_t> none;
  // With no bytes every choice takes its smallest value: empty id and tasks, zero created, null
  // function and profile, and the scalar tag.
  rng::Unstructured u(none);
  auto chunk = record::draw<Chunk>(u);
  ASSERT_TRUE(chunk.ok());
  EXPECT_EQ(record::to_json(chunk.value()),
            R"({"id":"","tasks":[],"created":0,"function":null,"profile":null,)"
            R"("object":"scalar.function.execution.chunk"})");
  // A task begun with bytes left and run dry midway is completed with
  // smallest values: its nested execution is the minimal chunk.
  const std::vector<uint8_t> one_task = {1, 0, 0, 0, 0};  // continue, choice 0 (function task)
  rng::Unstructured v(one_task);
  auto nested = record::draw<Chunk>(v);
  ASSERT_TRUE(nested.ok());
  ASSERT_EQ(nested.value().tasks.size(), 1u);
  // Alternative 0 of the task entry is the function task, the one chosen by the leading bytes.
  const auto& task = std::get<0>(nested.value().tasks[0].value);
  // The nested execution, drawn after the bytes ran out, is the same minimal chunk: no tasks and
  // the scalar tag.
  EXPECT_TRUE(task.inner.tasks.empty());
  EXPECT_EQ(task.inner.object, streaming::object::Object::kScalar);
}

}  // namespace
