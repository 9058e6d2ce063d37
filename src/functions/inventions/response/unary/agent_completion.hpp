// functions::inventions::response::unary::agent_completion::AgentCompletion:
// one completion of a final function invention. It is the same record as a
// final vector completion's entry (an `index` followed by a final agent
// completion held flattened), so it is that record under this name.
#pragma once

#include "src/vector/completions/response/unary/agent_completion.hpp"

namespace functions::inventions::response::unary::agent_completion {

using AgentCompletion = vector::completions::response::unary::agent_completion::AgentCompletion;

}  // namespace functions::inventions::response::unary::agent_completion
