/*
 * Canonicalises and checks reasoning settings: prepare clears the default values before deciding
 * whether the record is empty, and validate reports the first broken rule, including settings
 * given beside an explicit enabled false, which prepare leaves in place.
 */
#include "src/agent/openrouter/reasoning.hpp"

#include <string>

namespace agent::openrouter::reasoning {
namespace {

constexpr uint64_t kMaxTokens = 2147483647;

}  // namespace

void Reasoning::prepare(std::optional<Reasoning>& reasoning) {
  if (!reasoning) return;
  Reasoning& r = *reasoning;
  // Cleared before the emptiness test below, so max_tokens 0 or summary_verbosity auto alone makes
  // the whole record absent.
  if (r.max_tokens == uint64_t{0}) r.max_tokens.reset();
  if (r.summary_verbosity == ReasoningSummaryVerbosity::kAuto) r.summary_verbosity.reset();
  if (!r.enabled) {
    if (!r.effort && !r.max_tokens && !r.summary_verbosity) {
      reasoning.reset();
      return;
    }
    r.enabled = true;
  }
}

Validation Reasoning::validate() const {
  if (max_tokens && *max_tokens > kMaxTokens) {
    return invalid("`reasoning.max_tokens` must be at most " + std::to_string(kMaxTokens));
  }
  if (enabled == false) {
    if (max_tokens)
      return invalid("`reasoning.enabled` cannot be false if `reasoning.max_tokens` is set");
    if (effort) return invalid("`reasoning.enabled` cannot be false if `reasoning.effort` is set");
    if (summary_verbosity) {
      return invalid("`reasoning.enabled` cannot be false if `reasoning.summary_verbosity` is set");
    }
  }
  return valid();
}

}  // namespace agent::openrouter::reasoning
