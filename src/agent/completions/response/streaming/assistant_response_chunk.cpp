/*
 * Merges streamed assistant deltas field by field. Texts are concatenated, tool-call fragments are
 * merged by index, and content and logprobs use their own push. Single-valued metadata keeps its
 * first present value. The usage sum is the only step that can fail, and it runs last.
 */
#include "src/agent/completions/response/streaming/assistant_response_chunk.hpp"

#include <utility>

namespace agent::completions::response::streaming::assistant_response_chunk {

namespace {

using message::assistant_message::AssistantToolCallDelta;

// Absent here: a copy of the later text (possibly absent too); otherwise
// the later text, when present, appended.
void append_text(std::optional<std::string>& into, const std::optional<std::string>& later) {
  if (!into) {
    into = later;
  } else if (later) {
    into->append(*later);
  }
}

// Keeps the first value present.
template <class T>
void keep_first(std::optional<T>& into, const std::optional<T>& later) {
  if (!into) into = later;
}

void merge_tool_calls(std::optional<std::vector<AssistantToolCallDelta>>& into,
                      const std::optional<std::vector<AssistantToolCallDelta>>& later) {
  // With no list here, the later list is copied whole, an empty one included, so a later empty
  // list still makes the field present.
  if (!into) {
    into = later;
    return;
  }
  if (!later) return;
  // Fragment merges cannot fail.
  (void)merge::merge_by_index(
      *into, *later, [](const AssistantToolCallDelta& f) { return f.index; },
      [](AssistantToolCallDelta& existing, const AssistantToolCallDelta& fragment) {
        existing.push(fragment);
        return merge::ok();
      });
}

}  // namespace

merge::Status AssistantResponseChunk::push(const AssistantResponseChunk& later) {
  append_text(reasoning, later.reasoning);
  merge_tool_calls(tool_calls, later.tool_calls);
  if (!content) {
    content = later.content;
  } else if (later.content) {
    content->push(*later.content);
  }
  append_text(refusal, later.refusal);
  keep_first(finish_reason, later.finish_reason);
  if (!logprobs) {
    logprobs = later.logprobs;
  } else if (later.logprobs) {
    logprobs->push(*later.logprobs);
  }
  // An empty string counts as missing. For example, "" then "abc" gives "abc", and a later "xyz"
  // is then ignored.
  if (upstream_id.empty()) upstream_id = later.upstream_id;
  keep_first(service_tier, later.service_tier);
  keep_first(system_fingerprint, later.system_fingerprint);
  keep_first(provider, later.provider);
  // Runs after every other field, so on overflow the texts, content and metadata are already
  // merged.
  return usage_details::push_optional(usage, later.usage);
}

}  // namespace agent::completions::response::streaming::assistant_response_chunk
