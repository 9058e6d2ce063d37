#include "src/functions/inventions/state/alpha_scalar_branch_state.hpp"

#include "lib/record/random.hpp"

namespace functions::inventions::state::alpha_scalar_branch_state {

rng::BuildResult<AlphaScalarBranchState> AlphaScalarBranchState::random(rng::Unstructured& u) {
  return record::random_from_table<AlphaScalarBranchState>(u);
}

}  // namespace functions::inventions::state::alpha_scalar_branch_state

template struct record::Traits<
    functions::inventions::state::alpha_scalar_branch_state::AlphaScalarBranchState>;
