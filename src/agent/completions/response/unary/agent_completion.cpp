/*
 * Turns an accumulated agent completion chunk into the final record. It also blanks run-dependent
 * values such as ids, timestamps and MCP sessions, so test output can be compared.
 */
#include "src/agent/completions/response/unary/agent_completion.hpp"

#include <utility>

#include "src/agent/continuation.hpp"

namespace agent::completions::response::unary::agent_completion {

AgentCompletion AgentCompletion::from(
    streaming::agent_completion_chunk::AgentCompletionChunk&& chunk) {
  AgentCompletion out;
  out.id = std::move(chunk.id);
  out.created = chunk.created;
  out.messages.reserve(chunk.messages.size());
  for (auto& m : chunk.messages) out.messages.push_back(message::Message::from(std::move(m)));
  // With no usage in the chunk, the completion's usage keeps its default value.
  if (chunk.usage) out.usage = std::move(*chunk.usage);
  out.upstream = chunk.upstream;
  out.error = std::move(chunk.error);
  out.continuation = std::move(chunk.continuation);
  return out;
}

void AgentCompletion::normalize_for_tests() {
  id.clear();
  created = 0;
  for (auto& m : messages) {
    if (auto* assistant = m.assistant()) {
      assistant->upstream_id.clear();
      assistant->created = 0;
    }
  }
  // A continuation that fails to decode is kept as its original text. One that decodes is
  // re-encoded with its MCP sessions cleared.
  if (!continuation) return;
  auto decoded = ::agent::continuation::Continuation::try_from_string(*continuation);
  if (!decoded) return;
  decoded->clear_mcp_sessions();
  continuation = decoded->to_string();
}

}  // namespace agent::completions::response::unary::agent_completion
