/*
 * Turns one accumulated assistant delta into a complete message by moving its fields into a fresh
 * AssistantResponse and filling the required fields the delta may lack.
 */
#include "src/agent/completions/response/unary/assistant_response.hpp"

#include <utility>

namespace agent::completions::response::unary::assistant_response {

AssistantResponse AssistantResponse::from(
    streaming::assistant_response_chunk::AssistantResponseChunk&& delta) {
  AssistantResponse out;
  out.role = delta.role;
  out.index = delta.index;
  out.created = delta.created;
  out.agent = std::move(delta.agent);
  out.model = std::move(delta.model);
  out.upstream_id = std::move(delta.upstream_id);
  out.reasoning = std::move(delta.reasoning);
  // An absent list stays absent and is written as null; a present but empty list gives an empty
  // vector.
  if (delta.tool_calls) {
    auto& calls = out.tool_calls.emplace();
    calls.reserve(delta.tool_calls->size());
    for (auto& fragment : *delta.tool_calls) {
      calls.push_back(
          agent::completions::message::assistant_message::AssistantToolCall::from(std::move(fragment)));
    }
  }
  out.content = std::move(delta.content);
  out.refusal = std::move(delta.refusal);
  out.finish_reason = delta.finish_reason.value_or(finish_reason::FinishReason::kError);
  out.logprobs = std::move(delta.logprobs);
  out.service_tier = std::move(delta.service_tier);
  out.system_fingerprint = std::move(delta.system_fingerprint);
  out.provider = std::move(delta.provider);
  // out starts from its member defaults, so when the delta has no usage every count and decimal
  // stays zero.
  if (delta.usage) out.usage = std::move(*delta.usage);
  return out;
}

}  // namespace agent::completions::response::unary::assistant_response
