// agent::mock::agent: the definition of a mock agent, which simulates
// answers without a model (AgentBase), and its validated form (Agent).
//
// Form: a map with the seven fields below, in this order in every written
// form and in the identifier's input; `upstream` ("mock") and `output_mode`
// are required, the others optional (missing or null is absent). A list of
// exactly seven values is read by position. Unknown keys are ignored.
// `error_probability` reads 0 to 255; validate bounds it to 100.
//
// Canonical form (prepare): top_logprobs 0 and 1, error false, mode
// "default" and an empty server list are absent; error true with
// error_probability 0 both become absent; the server list is sorted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/identified_agent.hpp"
#include "src/agent/mcp.hpp"
#include "src/agent/mock/mode.hpp"
#include "src/agent/mock/output_mode.hpp"
#include "src/agent/validation.hpp"

namespace agent::mock::agent {

struct AgentBase {
  record::Tag<"mock"> upstream;
  output_mode::OutputMode output_mode = output_mode::OutputMode::kInstruction;
  std::optional<uint64_t> top_logprobs;
  std::optional<bool> error;
  std::optional<mode::Mode> mode;
  std::optional<uint8_t> error_probability;
  std::optional<std::vector<mcp::McpServer>> mcp_servers;

  static constexpr std::string_view record_name = "AgentBase";
  static constexpr auto fields = record::fields(
      record::field<&AgentBase::upstream>("upstream"),
      record::field<&AgentBase::output_mode>("output_mode"),
      record::field<&AgentBase::top_logprobs>("top_logprobs"),
      record::field<&AgentBase::error>("error"), record::field<&AgentBase::mode>("mode"),
      record::field<&AgentBase::error_probability>("error_probability"),
      record::field<&AgentBase::mcp_servers>("mcp_servers"));

  // The canonical form, in place; cannot fail.
  void prepare();
  // In order: top_logprobs above 20; mode "invention" without output mode
  // "instruction"; a repeated MCP server; error_probability above 100;
  // error_probability without error true.
  Validation validate() const;
  // The content identifier of the definition's compact JSON. Requires: prepared.
  std::string id() const;

  friend bool operator==(const AgentBase&, const AgentBase&) = default;
};

// The validated agent: `id` then the prepared definition's keys, flat.
using Agent = IdentifiedAgent<AgentBase>;

}  // namespace agent::mock::agent
