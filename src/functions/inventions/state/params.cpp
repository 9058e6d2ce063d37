#include "src/functions/inventions/state/params.hpp"

#include "lib/record/random.hpp"

namespace functions::inventions::state::params {

rng::BuildResult<Params> Params::random(rng::Unstructured& u) {
  return record::random_from_table<Params>(u);
}

}  // namespace functions::inventions::state::params
