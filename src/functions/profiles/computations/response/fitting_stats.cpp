#include "src/functions/profiles/computations/response/fitting_stats.hpp"

#include "lib/record/random.hpp"
#include "src/random_values.hpp"

namespace functions::profiles::computations::response::fitting_stats {

rng::BuildResult<FittingStats> FittingStats::random(rng::Unstructured& u) {
  return record::random_from_table<FittingStats>(u);
}

}  // namespace functions::profiles::computations::response::fitting_stats
