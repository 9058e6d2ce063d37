/*
 * Instantiates record::Traits for the openrouter continuation in this translation unit.
 */
#include "src/agent/openrouter/continuation.hpp"

template struct record::Traits<agent::openrouter::continuation::Continuation>;
