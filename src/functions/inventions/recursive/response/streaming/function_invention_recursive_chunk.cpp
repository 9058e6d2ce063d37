/*
 * Merges a later recursive invention chunk into an accumulated one, handing inventions with a
 * shared index to the invention chunk's own merge.
 */
#include "src/functions/inventions/recursive/response/streaming/function_invention_recursive_chunk.hpp"

namespace functions::inventions::recursive::response::streaming::
    function_invention_recursive_chunk {

merge::Status FunctionInventionRecursiveChunk::push(const FunctionInventionRecursiveChunk& later) {
  using Entry = function_invention_chunk::FunctionInventionChunk;
  QUORUM_CHECK(merge::merge_by_index(
      inventions, later.inventions, [](const Entry& e) { return e.index; },
      [](Entry& existing, const Entry& incoming) { return existing.inner.push(incoming.inner); }));
  // Holds only for a present true, so a later false or absent flag never clears a flag set here.
  if (later.inventions_errors == true) inventions_errors = true;
  return agent::completions::response::usage::push_optional(usage, later.usage);
}

}  // namespace
   // functions::inventions::recursive::response::streaming::function_invention_recursive_chunk
