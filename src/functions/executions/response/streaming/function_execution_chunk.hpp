// FunctionExecutionChunk: one streamed chunk of a function execution, or the
// accumulation of several.
//
// Fields in declared order, the order of every written form, of the
// missing-field checks and of the random draws: id, tasks, tasks_errors?,
// reasoning?, output?, error?, retry_token?, created, function?, profile?,
// object, usage?. Written: absent optional fields are left out, except
// function and profile, which are written as null.
//
// Task entries hold function execution chunks in turn, to any depth; the
// depth of a record is bounded by its source: a record read from Python by
// the reader's nesting limit (merging never deepens a record: it merges or
// appends at the same level), a random one by its 4096 bytes. Merge, copy,
// conversion and test form recurse once per level.
//
// A plain value owning everything it holds; copies are deep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/completions/response/merge.hpp"
#include "src/agent/completions/response/usage.hpp"
#include "src/error/response_error.hpp"
#include "src/functions/executions/response/kind_tag.hpp"
#include "src/functions/executions/response/output.hpp"
#include "src/functions/executions/response/streaming/object.hpp"
#include "src/functions/executions/response/streaming/reasoning_summary_chunk.hpp"
#include "src/remote/remote_path.hpp"

namespace functions::executions::response::streaming {

namespace task_chunk {
struct TaskChunk;
}

namespace function_execution_chunk {

namespace merge = agent::completions::response::merge;

struct FunctionExecutionChunk {
  std::string id;
  std::vector<task_chunk::TaskChunk> tasks;
  std::optional<bool> tasks_errors;
  std::optional<reasoning_summary_chunk::ReasoningSummaryChunk> reasoning;
  std::optional<output::Output> output;
  std::optional<error::response_error::ResponseError> error;
  std::optional<std::string> retry_token;
  uint64_t created = 0;
  std::optional<remote::RemotePath> function;
  std::optional<remote::RemotePath> profile;
  object::Object object = object::Object::kScalar;
  std::optional<agent::completions::response::usage::Usage> usage;

  static constexpr std::string_view record_name = "FunctionExecutionChunk";
  static constexpr bool random_guard = true;
  static constexpr auto fields = record::fields(
      record::field<&FunctionExecutionChunk::id>("id"),
      record::field<&FunctionExecutionChunk::tasks>("tasks"),
      record::field<&FunctionExecutionChunk::tasks_errors>("tasks_errors"),
      record::field<&FunctionExecutionChunk::reasoning>("reasoning"),
      record::field<&FunctionExecutionChunk::output>("output"),
      record::field<&FunctionExecutionChunk::error>("error"),
      record::field<&FunctionExecutionChunk::retry_token>("retry_token"),
      record::field<&FunctionExecutionChunk::created>("created"),
      record::field<&FunctionExecutionChunk::function>("function").write_null(),
      record::field<&FunctionExecutionChunk::profile>("profile").write_null(),
      record::field<&FunctionExecutionChunk::object, kind_tag::KindTag<object::Object>>("object"),
      record::field<&FunctionExecutionChunk::usage>("usage"));

  // Merges a later chunk into this accumulated one, in this order:
  //  1. each later task goes to the first task here with the same index
  //     (the search includes tasks appended by this merge): two function
  //     tasks merge their executions by this push, two vector completion
  //     tasks by theirs, tasks of different kinds drop the later one; a task
  //     without a match is appended as a copy; the list is never reordered;
  //  2. tasks_errors becomes true when the later one is true;
  //  3. reasoning: merged when both are present, a copy while absent here;
  //  4. output, retry_token and error: replaced by a copy of the later
  //     value when it is present;
  //  5. usage: a copy of the later one while absent here, else summed.
  // id, created, function, profile and object keep this chunk's values.
  // Fails only when a usage sum overflows, at any level; this chunk is then
  // partly merged and is to be discarded.
  merge::Status push(const FunctionExecutionChunk& later);

  FunctionExecutionChunk clone() const;

  friend bool operator==(const FunctionExecutionChunk&, const FunctionExecutionChunk&);
};

}  // namespace function_execution_chunk
}  // namespace functions::executions::response::streaming
