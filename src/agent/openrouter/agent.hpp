// agent::openrouter::agent: the definition of an agent served by the
// "openrouter" routing service (AgentBase) and its validated form (Agent).
//
// Form: a map with the twenty-four fields below, in this order in every
// written form and in the identifier's input. `upstream` ("openrouter") and
// `model` are required; a missing `output_mode` is "instruction" (null is
// refused); every other field is optional, missing or null meaning absent.
// A list of exactly twenty-four values is read by position. Unknown keys
// (an input `id` among them) are ignored. Reading checks types only; the
// bounds are validate's.
//
// Life of a definition: read, prepare (canonical form in place), validate
// (the first broken rule's text), id (the content identifier of the
// prepared definition's compact JSON), then Agent{id, definition}. Two
// definitions that differ only in what prepare removes or reorders share an
// identifier.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/completions/message/message.hpp"
#include "src/agent/identified_agent.hpp"
#include "src/agent/mcp.hpp"
#include "src/agent/openrouter/output_mode.hpp"
#include "src/agent/openrouter/provider.hpp"
#include "src/agent/openrouter/reasoning.hpp"
#include "src/agent/openrouter/stop.hpp"
#include "src/agent/openrouter/verbosity.hpp"
#include "src/agent/validation.hpp"

namespace agent::openrouter::agent {

using Messages = std::vector<completions::message::Message>;
using LogitBias = record::Map<int64_t>;

struct AgentBase {
  record::Tag<"openrouter"> upstream;
  std::string model;
  output_mode::OutputMode output_mode = output_mode::OutputMode::kInstruction;
  std::optional<bool> synthetic_reasoning;
  std::optional<uint64_t> top_logprobs;
  std::optional<Messages> prefix_messages;
  std::optional<Messages> post_system_prefix_messages;
  std::optional<Messages> suffix_messages;
  std::optional<std::vector<mcp::McpServer>> mcp_servers;
  std::optional<double> frequency_penalty;
  std::optional<LogitBias> logit_bias;
  std::optional<uint64_t> max_completion_tokens;
  std::optional<double> presence_penalty;
  std::optional<stop::Stop> stop;
  std::optional<double> temperature;
  std::optional<double> top_p;
  std::optional<uint64_t> max_tokens;
  std::optional<double> min_p;
  std::optional<provider::Provider> provider;
  std::optional<reasoning::Reasoning> reasoning;
  std::optional<double> repetition_penalty;
  std::optional<double> top_a;
  std::optional<uint64_t> top_k;
  std::optional<verbosity::Verbosity> verbosity;

  static constexpr std::string_view record_name = "AgentBase";
  static constexpr auto fields = record::fields(
      record::field<&AgentBase::upstream>("upstream"), record::field<&AgentBase::model>("model"),
      record::field<&AgentBase::output_mode>("output_mode").with_default(),
      record::field<&AgentBase::synthetic_reasoning>("synthetic_reasoning"),
      record::field<&AgentBase::top_logprobs>("top_logprobs"),
      record::field<&AgentBase::prefix_messages>("prefix_messages"),
      record::field<&AgentBase::post_system_prefix_messages>("post_system_prefix_messages"),
      record::field<&AgentBase::suffix_messages>("suffix_messages"),
      record::field<&AgentBase::mcp_servers>("mcp_servers"),
      record::field<&AgentBase::frequency_penalty>("frequency_penalty"),
      record::field<&AgentBase::logit_bias>("logit_bias"),
      record::field<&AgentBase::max_completion_tokens>("max_completion_tokens"),
      record::field<&AgentBase::presence_penalty>("presence_penalty"),
      record::field<&AgentBase::stop>("stop"),
      record::field<&AgentBase::temperature>("temperature"),
      record::field<&AgentBase::top_p>("top_p"),
      record::field<&AgentBase::max_tokens>("max_tokens"),
      record::field<&AgentBase::min_p>("min_p"), record::field<&AgentBase::provider>("provider"),
      record::field<&AgentBase::reasoning>("reasoning"),
      record::field<&AgentBase::repetition_penalty>("repetition_penalty"),
      record::field<&AgentBase::top_a>("top_a"), record::field<&AgentBase::top_k>("top_k"),
      record::field<&AgentBase::verbosity>("verbosity"));

  // The canonical form, in place; cannot fail. Defaults become absent
  // (synthetic_reasoning false, top_logprobs 0 and 1, the penalties, min_p
  // and top_a 0, temperature, top_p and repetition_penalty 1, the token
  // limits 0, verbosity "medium"), as do empty lists; message lists are
  // canonicalised as prompts, mcp_servers sorted, logit_bias stripped of
  // zero values and sorted by key (present even when emptied that way), and
  // stop, provider and reasoning canonicalised by their own rules. upstream,
  // model and output_mode are left as they are.
  void prepare();

  // The first broken rule, in the order: model, synthetic_reasoning,
  // top_logprobs, mcp_servers, frequency_penalty, logit_bias,
  // max_completion_tokens, presence_penalty, stop, temperature, top_p,
  // max_tokens, min_p, provider, reasoning, repetition_penalty, top_a, top_k.
  // Meant for a prepared definition; changes nothing.
  Validation validate() const;

  // The content identifier of the definition's compact JSON. Requires: prepared.
  std::string id() const;

  friend bool operator==(const AgentBase&, const AgentBase&) = default;
};

// A present floating-point field: "`<name>` must be a finite number" for NaN
// and the infinities, "`<name>` must be between <lo> and <hi>" outside the
// inclusive bounds (written as the shortest decimal text, "-2", "0.5").
Validation validate_f64(std::string_view name, std::optional<double> value, double lo, double hi);

// A present token limit above 2147483647: "`<name>` must be between 0 and
// 2147483647".
Validation validate_u64(std::string_view name, std::optional<uint64_t> value);

// The validated agent: `id` then the prepared definition's keys, flat.
using Agent = IdentifiedAgent<AgentBase>;

}  // namespace agent::openrouter::agent
