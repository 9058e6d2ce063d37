/*
 * Brings a mock agent's definition into canonical form, checks it and derives its identifier;
 * prepare must run before id, since the identifier is taken over the prepared form.
 */
#include "src/agent/mock/agent.hpp"

#include <utility>

#include "src/content_id.hpp"

namespace agent::mock::agent {

void AgentBase::prepare() {
  if (top_logprobs && *top_logprobs <= 1) top_logprobs.reset();
  // Error true with probability 0 can never fire, so both drop; error true with no probability
  // stays, because an absent optional never equals 0.
  if (error == true && error_probability == uint8_t{0}) {
    error.reset();
    error_probability.reset();
  } else if (error == false) {
    error.reset();
  }
  if (mode == mode::Mode::kDefault) mode.reset();
  mcp::mcp_servers::prepare_field(mcp_servers);
}

Validation AgentBase::validate() const {
  if (top_logprobs && *top_logprobs > 20) return invalid("`top_logprobs` must be at most 20");
  if (mode == mode::Mode::kInvention && output_mode != output_mode::OutputMode::kInstruction) {
    return invalid("`mode: invention` is only compatible with `instruction` output mode");
  }
  if (mcp_servers) QUORUM_CHECK(mcp::mcp_servers::validate(*mcp_servers));
  if (!error_probability) return valid();
  if (*error_probability > 100) return invalid("`error_probability` must be at most 100");
  // Absent error fails too, which is what prepare makes of false.
  if (error != true) return invalid("`error_probability` requires `error` to be true");
  return valid();
}

std::string AgentBase::id() const { return content_id::of_json(*this); }

}  // namespace agent::mock::agent
