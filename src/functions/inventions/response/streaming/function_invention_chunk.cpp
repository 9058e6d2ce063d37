/*
 * Accumulates streamed function invention chunks by folding a later chunk into this one.
 */
#include "src/functions/inventions/response/streaming/function_invention_chunk.hpp"

namespace functions::inventions::response::streaming::function_invention_chunk {

merge::Status FunctionInventionChunk::push(const FunctionInventionChunk& later) {
  using Entry = agent_completion_chunk::AgentCompletionChunk;
  QUORUM_CHECK(merge::merge_by_index(
      completions, later.completions, [](const Entry& e) { return e.index; },
      [](Entry& existing, const Entry& incoming) { return existing.inner.push(incoming.inner); }));
  // Each replaces the whole optional, so an absent later field never clears one held here.
  if (later.state) state = later.state;
  if (later.path) path = later.path;
  if (later.function) function = later.function;
  // Usage is summed after the replaceable fields, so on overflow the fields above are already
  // replaced.
  QUORUM_CHECK(agent::completions::response::usage::push_optional(usage, later.usage));
  if (later.error) error = later.error;
  return merge::ok();
}

}  // namespace functions::inventions::response::streaming::function_invention_chunk
