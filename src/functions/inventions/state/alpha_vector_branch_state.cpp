/*
 * Draws random alpha vector branch states and instantiates their record traits.
 */
#include "src/functions/inventions/state/alpha_vector_branch_state.hpp"

#include "lib/record/random.hpp"

namespace functions::inventions::state::alpha_vector_branch_state {

rng::BuildResult<AlphaVectorBranchState> AlphaVectorBranchState::random(rng::Unstructured& u) {
  // The field table sets the draws: the parameters first, then each optional member in declared
  // order.
  return record::random_from_table<AlphaVectorBranchState>(u);
}

}  // namespace functions::inventions::state::alpha_vector_branch_state

template struct record::Traits<
    functions::inventions::state::alpha_vector_branch_state::AlphaVectorBranchState>;
