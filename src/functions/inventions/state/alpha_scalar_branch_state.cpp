#include "src/functions/inventions/state/alpha_scalar_branch_state.hpp"

#include "lib/record/random.hpp"

namespace functions::inventions::state::alpha_scalar_branch_state {

}  // namespace functions::inventions::state::alpha_scalar_branch_state
