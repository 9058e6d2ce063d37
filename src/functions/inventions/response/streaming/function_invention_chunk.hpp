// FunctionInventionChunk: one streamed chunk of a function invention, or the
// accumulation of several.
//
// Fields in declared order, the order of every form, of the missing-field
// checks and of the random draws: id, completions (index-bearing agent
// completion chunks), state?, path?, function?, created, object (scalar or
// vector invention chunk), usage?, error?. Optional fields are absent when
// missing or null and left out when written. The state is read by its own
// rules for the source it comes from (state/state.hpp): a "type" tag given
// straight from Python must be a str. A recursive invention entry holds a
// chunk flattened among its own keys.
//
// A plain value owning its texts, lists and records; copies are deep.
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
#include "src/functions/full_function.hpp"
#include "src/functions/inventions/response/streaming/agent_completion_chunk.hpp"
#include "src/functions/inventions/response/streaming/object.hpp"
#include "src/functions/inventions/state/state.hpp"
#include "src/remote/remote_path.hpp"

namespace functions::inventions::response::streaming::function_invention_chunk {

namespace merge = agent::completions::response::merge;

struct FunctionInventionChunk {
  std::string id;
  std::vector<agent_completion_chunk::AgentCompletionChunk> completions;
  std::optional<state::State> state;
  std::optional<remote::RemotePath> path;
  std::optional<full_function::FullRemoteFunction> function;
  uint64_t created = 0;
  object::Object object = object::Object::kScalar;
  std::optional<agent::completions::response::usage::Usage> usage;
  std::optional<error::response_error::ResponseError> error;

  static constexpr std::string_view record_name = "FunctionInventionChunk";
  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&FunctionInventionChunk::id>("id"),
                     record::field<&FunctionInventionChunk::completions>("completions"),
                     record::field<&FunctionInventionChunk::state>("state"),
                     record::field<&FunctionInventionChunk::path>("path"),
                     record::field<&FunctionInventionChunk::function>("function"),
                     record::field<&FunctionInventionChunk::created>("created"),
                     record::field<&FunctionInventionChunk::object>("object"),
                     record::field<&FunctionInventionChunk::usage>("usage"),
                     record::field<&FunctionInventionChunk::error>("error"));

  // Merges a later chunk into this accumulated one:
  //  1. each later completion merges into the first completion here with the
  //     same index (the search includes completions appended by this merge)
  //     by the agent completion chunk's push, or is appended as a copy;
  //  2. state, path, function: replaced whole by a copy of the later one
  //     when it has one (states of different kinds included), else kept;
  //  3. usage: a copy of the later one while absent here, else summed;
  //  4. error: replaced by a copy of the later one when it has one;
  //  5. id, created and object keep this chunk's values.
  // Fails only when a usage sum overflows, here or inside a completion; this
  // chunk is then partly merged and is to be discarded.
  merge::Status push(const FunctionInventionChunk& later);
};

}  // namespace functions::inventions::response::streaming::function_invention_chunk
