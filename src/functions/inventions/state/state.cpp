#include "src/functions/inventions/state/state.hpp"

#include "lib/record/random.hpp"

namespace functions::inventions::state {}  // namespace functions::inventions::state
