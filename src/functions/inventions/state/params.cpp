#include "src/functions/inventions/state/params.hpp"

#include "lib/record/random.hpp"

namespace functions::inventions::state::params {}  // namespace functions::inventions::state::params
