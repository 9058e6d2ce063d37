#include "src/functions/profiles/computations/response/fitting_stats.hpp"

#include "lib/record/random.hpp"
#include "src/random_values.hpp"

namespace functions::profiles::computations::response::fitting_stats {

}  // namespace functions::profiles::computations::response::fitting_stats
