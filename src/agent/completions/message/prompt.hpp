// Prompts: a prompt is a list of chat messages. prepare brings it into its
// canonical form in place (every message prepared, chained neighbours merged)
// and id names a canonical prompt by the content identifier of its compact
// JSON array, so prompts that differ only in what canonicalisation removes
// share an identifier. Nothing here fails.
#pragma once

#include <string>
#include <vector>

#include "src/agent/completions/message/message.hpp"

namespace agent::completions::message::prompt {

// Whether `later` merges into `earlier`: both developer, both system or both
// user, and not both named with different non-empty names (exact bytes).
// Assistant and tool messages never chain.
bool is_chain(const Message& earlier, const Message& later);

// The canonical form, in place: every message prepared; then, if any
// adjacent pair chains, the list is rebuilt front to back, each message
// merged into the last kept one when they chain (content appended with
// SimpleContent::push or RichContent::push; an absent name takes the later
// message's name) and kept otherwise, and the result prepared again.
// Messages are moved, never copied; applying it twice changes nothing more.
void prepare(std::vector<Message>& prompt);

// The content identifier of the prompt's compact JSON array ("[]" when
// empty). Requires: `prompt` was prepared.
std::string id(const std::vector<Message>& prompt);

}  // namespace agent::completions::message::prompt
