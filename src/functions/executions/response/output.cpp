#include "src/functions/executions/response/output.hpp"

#include "lib/record/random.hpp"
#include "src/random_values.hpp"

namespace functions::executions::response::output {

Output Output::missing() {
  Output out;
  out.output.value = functions::expression::params::TaskOutputError{json::Value()};
  return out;
}

}  // namespace functions::executions::response::output
