// AssistantResponseChunk: one streamed delta of an assistant message, merged
// with the later deltas of the same `index` into the accumulated message.
//
// Sixteen fields in declared order: role "assistant", index, created, agent,
// model, upstream_id (all required), then reasoning, tool_calls (fragments),
// content, refusal, finish_reason, logprobs, service_tier,
// system_fingerprint, provider, usage (all optional: missing or null gives
// absent). Read from buffered content only (the message lists are untagged),
// from a map or the list of the sixteen values. Written in declared order;
// absent fields are left out except finish_reason, written null.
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
#include "src/agent/completions/response/merge.hpp"
#include "src/agent/completions/response/upstream_usage.hpp"

namespace agent::completions::response::streaming::assistant_response_chunk {

struct AssistantResponseChunk {
  record::Tag<"assistant"> role;
  uint64_t index = 0;
  uint64_t created = 0;
  std::string agent;
  std::string model;
  std::string upstream_id;
  std::optional<std::string> reasoning;
  std::optional<std::vector<message::assistant_message::AssistantToolCallDelta>> tool_calls;
  std::optional<message::rich_content::RichContent> content;
  std::optional<std::string> refusal;
  std::optional<finish_reason::FinishReason> finish_reason;
  std::optional<logprobs::Logprobs> logprobs;
  std::optional<std::string> service_tier;
  std::optional<std::string> system_fingerprint;
  std::optional<std::string> provider;
  std::optional<upstream_usage::UpstreamUsage> usage;

  static constexpr std::string_view record_name = "AssistantResponseChunk";
  static constexpr auto fields = record::fields(
      record::field<&AssistantResponseChunk::role>("role"),
      record::field<&AssistantResponseChunk::index>("index"),
      record::field<&AssistantResponseChunk::created>("created"),
      record::field<&AssistantResponseChunk::agent>("agent"),
      record::field<&AssistantResponseChunk::model>("model"),
      record::field<&AssistantResponseChunk::upstream_id>("upstream_id"),
      record::field<&AssistantResponseChunk::reasoning>("reasoning"),
      record::field<&AssistantResponseChunk::tool_calls>("tool_calls"),
      record::field<&AssistantResponseChunk::content>("content"),
      record::field<&AssistantResponseChunk::refusal>("refusal"),
      record::field<&AssistantResponseChunk::finish_reason>("finish_reason").write_null(),
      record::field<&AssistantResponseChunk::logprobs>("logprobs"),
      record::field<&AssistantResponseChunk::service_tier>("service_tier"),
      record::field<&AssistantResponseChunk::system_fingerprint>("system_fingerprint"),
      record::field<&AssistantResponseChunk::provider>("provider"),
      record::field<&AssistantResponseChunk::usage>("usage"));

  // Merges a later delta of the same message: reasoning and refusal
  // appended; tool-call fragments merged into the first fragment with the
  // same index, else appended (the list is never reordered); content merged
  // by RichContent::push; logprobs by Logprobs::push; finish_reason,
  // service_tier, system_fingerprint and provider keep the first value
  // present; upstream_id is replaced only while empty; usage summed. role,
  // index, created, agent and model keep this delta's values. Fails only
  // when a usage sum overflows.
  merge::Status push(const AssistantResponseChunk& later);

  friend bool operator==(const AssistantResponseChunk&, const AssistantResponseChunk&) = default;
};

}  // namespace agent::completions::response::streaming::assistant_response_chunk
