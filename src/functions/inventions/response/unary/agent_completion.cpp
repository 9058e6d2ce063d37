/*
 * Explicitly instantiates the record traits for the invention's agent completion type.
 */
#include "src/functions/inventions/response/unary/agent_completion.hpp"

template struct record::Traits<
    functions::inventions::response::unary::agent_completion::AgentCompletion>;
