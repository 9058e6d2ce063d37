/*
 * Draws random alpha scalar leaf states and instantiates their record traits.
 */
#include "src/functions/inventions/state/alpha_scalar_leaf_state.hpp"

#include "lib/record/random.hpp"

namespace functions::inventions::state::alpha_scalar_leaf_state {

rng::BuildResult<AlphaScalarLeafState> AlphaScalarLeafState::random(rng::Unstructured& u) {
  // Draws each member from the kind's field table, in declared order.
  return record::random_from_table<AlphaScalarLeafState>(u);
}

}  // namespace functions::inventions::state::alpha_scalar_leaf_state

template struct record::Traits<
    functions::inventions::state::alpha_scalar_leaf_state::AlphaScalarLeafState>;
