/*
 * Explicitly instantiates the record traits of the final completion entry.
 */
#include "src/vector/completions/response/unary/agent_completion.hpp"

template struct record::Traits<
    vector::completions::response::unary::agent_completion::AgentCompletion>;
