#include "src/functions/executions/response/output.hpp"

namespace functions::executions::response::output {

Output Output::missing() {
  Output out;
  out.output.value = functions::expression::params::TaskOutputError{json::Value()};
  return out;
}

rng::BuildResult<Output> Output::random(rng::Unstructured& u) {
  return rng::with_recursion_guard<Output>(u, [&]() -> rng::BuildResult<Output> {
    Output out;
    QUORUM_TRY(out.output, functions::expression::params::TaskOutputOwned::random(u));
    return out;
  });
}

}  // namespace functions::executions::response::output
