#include "src/functions/inventions/state/state.hpp"

#include "lib/record/random.hpp"

namespace functions::inventions::state {

rng::BuildResult<State> State::random(rng::Unstructured& u) {
  return record::random_from_table<State>(u);
}

}  // namespace functions::inventions::state

template struct record::Traits<functions::inventions::state::State>;
