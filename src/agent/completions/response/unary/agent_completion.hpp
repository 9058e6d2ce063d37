// AgentCompletion: the final agent completion, made from an accumulated
// chunk by `from`.
//
// The eight fields of AgentCompletionChunk with final messages, the object
// "agent.completion" and a required usage. Every key is always written,
// an absent error or continuation as null, to Python and to compact JSON
// alike (the compact JSON text is the sort key of the vector completion
// test form).
//
// A plain value owning its texts, messages and records; copies are deep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/completions/response/streaming/agent_completion_chunk.hpp"
#include "src/agent/completions/response/unary/message.hpp"
#include "src/agent/completions/response/usage.hpp"
#include "src/agent/upstream.hpp"
#include "src/error/response_error.hpp"

namespace agent::completions::response::unary::agent_completion {

struct AgentCompletion {
  std::string id;
  uint64_t created = 0;
  std::vector<message::Message> messages;
  record::Tag<"agent.completion"> object;
  usage::Usage usage;
  ::agent::upstream::Upstream upstream = ::agent::upstream::Upstream::kUnknown;
  std::optional<error::response_error::ResponseError> error;
  std::optional<std::string> continuation;

  static constexpr std::string_view record_name = "AgentCompletion";
  static constexpr auto fields =
      record::fields(record::field<&AgentCompletion::id>("id"),
                     record::field<&AgentCompletion::created>("created"),
                     record::field<&AgentCompletion::messages>("messages"),
                     record::field<&AgentCompletion::object>("object"),
                     record::field<&AgentCompletion::usage>("usage"),
                     record::field<&AgentCompletion::upstream>("upstream"),
                     record::field<&AgentCompletion::error>("error").write_null(),
                     record::field<&AgentCompletion::continuation>("continuation").write_null());

  // Consumes the chunk: messages completed in place and order, an absent
  // usage becomes the all-zero usage, every other field moved unchanged.
  static AgentCompletion from(streaming::agent_completion_chunk::AgentCompletionChunk&& chunk);

  // The canonical test form, in place: id "" and created 0; every assistant
  // message's upstream_id "" and created 0 (tool messages untouched); a
  // continuation that decodes is encoded again with its MCP sessions
  // emptied, one that does not decode stays exactly as it is.
  void normalize_for_tests();

  friend bool operator==(const AgentCompletion&, const AgentCompletion&) = default;
};

}  // namespace agent::completions::response::unary::agent_completion
