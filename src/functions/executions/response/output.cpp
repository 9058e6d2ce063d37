#include "src/functions/executions/response/output.hpp"

#include "lib/record/random.hpp"
#include "src/random_values.hpp"

namespace functions::executions::response::output {

Output Output::missing() {
  Output out;
  out.output.value = functions::expression::params::TaskOutputError{json::Value()};
  return out;
}

rng::BuildResult<Output> Output::random(rng::Unstructured& u) {
  return record::random_from_table<Output>(u);
}

}  // namespace functions::executions::response::output
