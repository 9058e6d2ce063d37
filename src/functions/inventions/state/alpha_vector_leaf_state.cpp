#include "src/functions/inventions/state/alpha_vector_leaf_state.hpp"

#include "lib/record/random.hpp"

namespace functions::inventions::state::alpha_vector_leaf_state {

}  // namespace functions::inventions::state::alpha_vector_leaf_state
