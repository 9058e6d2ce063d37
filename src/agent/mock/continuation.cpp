/*
 * Instantiates record::Traits for the mock continuation in this translation unit.
 */
#include "src/agent/mock/continuation.hpp"

template struct record::Traits<agent::mock::continuation::Continuation>;
