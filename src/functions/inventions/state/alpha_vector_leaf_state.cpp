#include "src/functions/inventions/state/alpha_vector_leaf_state.hpp"

#include "lib/record/random.hpp"

namespace functions::inventions::state::alpha_vector_leaf_state {

rng::BuildResult<AlphaVectorLeafState> AlphaVectorLeafState::random(rng::Unstructured& u) {
  return record::random_from_table<AlphaVectorLeafState>(u);
}

}  // namespace functions::inventions::state::alpha_vector_leaf_state

template struct record::Traits<
    functions::inventions::state::alpha_vector_leaf_state::AlphaVectorLeafState>;
