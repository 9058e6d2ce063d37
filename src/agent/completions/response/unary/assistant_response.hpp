// AssistantResponse: a complete assistant message of a final agent
// completion, made from an accumulated delta by `from`.
//
// The sixteen fields of AssistantResponseChunk, with complete tool calls in
// place of fragments and finish_reason and usage required (null refused).
// Read from buffered content only, from a map or the list of the sixteen
// values. Written in declared order: tool_calls, content, refusal and
// logprobs as null when absent; reasoning, service_tier, system_fingerprint
// and provider left out when absent.
//
// A plain value owning its texts, lists and records; copies are deep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/completions/message/assistant_message.hpp"
#include "src/agent/completions/message/rich_content/rich_content.hpp"
#include "src/agent/completions/response/finish_reason.hpp"
#include "src/agent/completions/response/logprobs.hpp"
#include "src/agent/completions/response/streaming/assistant_response_chunk.hpp"
#include "src/agent/completions/response/upstream_usage.hpp"

namespace agent::completions::response::unary::assistant_response {

struct AssistantResponse {
  record::Tag<"assistant"> role;
  uint64_t index = 0;
  uint64_t created = 0;
  std::string agent;
  std::string model;
  std::string upstream_id;
  std::optional<std::string> reasoning;
  std::optional<std::vector<message::assistant_message::AssistantToolCall>> tool_calls;
  std::optional<message::rich_content::RichContent> content;
  std::optional<std::string> refusal;
  finish_reason::FinishReason finish_reason = finish_reason::FinishReason::kStop;
  std::optional<logprobs::Logprobs> logprobs;
  std::optional<std::string> service_tier;
  std::optional<std::string> system_fingerprint;
  std::optional<std::string> provider;
  upstream_usage::UpstreamUsage usage;

  static constexpr std::string_view record_name = "AssistantResponse";
  static constexpr auto fields =
      record::fields(record::field<&AssistantResponse::role>("role"),
                     record::field<&AssistantResponse::index>("index"),
                     record::field<&AssistantResponse::created>("created"),
                     record::field<&AssistantResponse::agent>("agent"),
                     record::field<&AssistantResponse::model>("model"),
                     record::field<&AssistantResponse::upstream_id>("upstream_id"),
                     record::field<&AssistantResponse::reasoning>("reasoning"),
                     record::field<&AssistantResponse::tool_calls>("tool_calls").write_null(),
                     record::field<&AssistantResponse::content>("content").write_null(),
                     record::field<&AssistantResponse::refusal>("refusal").write_null(),
                     record::field<&AssistantResponse::finish_reason>("finish_reason"),
                     record::field<&AssistantResponse::logprobs>("logprobs").write_null(),
                     record::field<&AssistantResponse::service_tier>("service_tier"),
                     record::field<&AssistantResponse::system_fingerprint>("system_fingerprint"),
                     record::field<&AssistantResponse::provider>("provider"),
                     record::field<&AssistantResponse::usage>("usage"));

  // Completes a delta, moving its fields: each tool-call fragment becomes a
  // complete call (empty texts for what it lacks); an absent finish_reason
  // becomes "error"; an absent usage the all-zero upstream usage.
  static AssistantResponse from(
      streaming::assistant_response_chunk::AssistantResponseChunk&& delta);

  friend bool operator==(const AssistantResponse&, const AssistantResponse&) = default;
};

}  // namespace agent::completions::response::unary::assistant_response
