/*
 * Explicitly instantiates the record traits of the claude_agent_sdk continuation in this file.
 */
#include "src/agent/claude_agent_sdk/continuation.hpp"

template struct record::Traits<agent::claude_agent_sdk::continuation::Continuation>;
