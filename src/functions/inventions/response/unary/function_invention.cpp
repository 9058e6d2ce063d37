/*
 * Builds the final function invention by moving the fields of an accumulated chunk into it, and
 * puts a built invention into its test form.
 */
#include "src/functions/inventions/response/unary/function_invention.hpp"

#include <utility>

namespace functions::inventions::response::unary::function_invention {

FunctionInvention FunctionInvention::from(
    streaming::function_invention_chunk::FunctionInventionChunk chunk) {
  using FinalAgentCompletion =
      agent::completions::response::unary::agent_completion::AgentCompletion;
  FunctionInvention out;
  out.id = std::move(chunk.id);
  out.completions.reserve(chunk.completions.size());
  for (auto& entry : chunk.completions) {
    // Each entry keeps its index; its inner chunk is consumed to build the final agent completion.
    out.completions.push_back({entry.index, FinalAgentCompletion::from(std::move(entry.inner))});
  }
  // Without a chunk state, the default State stays, which is the scalar branch kind.
  if (chunk.state) out.state = std::move(*chunk.state);
  out.path = std::move(chunk.path);
  out.function = std::move(chunk.function);
  out.created = chunk.created;
  // ORDER InventionObject: the two tags list their kinds alike.
  out.object = static_cast<object::Object>(chunk.object);
  // Without a chunk usage, the default usage stays.
  if (chunk.usage) out.usage = std::move(*chunk.usage);
  out.error = std::move(chunk.error);
  return out;
}

void FunctionInvention::normalize_for_tests() {
  id.clear();
  created = 0;
  for (auto& entry : completions) entry.inner.normalize_for_tests();
}

}  // namespace functions::inventions::response::unary::function_invention
