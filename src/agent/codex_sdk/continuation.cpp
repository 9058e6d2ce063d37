/*
 * Explicitly instantiates the record traits of the codex_sdk continuation in this file.
 */
#include "src/agent/codex_sdk/continuation.hpp"

template struct record::Traits<agent::codex_sdk::continuation::Continuation>;
