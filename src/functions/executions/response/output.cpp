/*
 * Supplies the output of a final record whose chunk had none: an error form wrapping a null JSON
 * value.
 */
#include "src/functions/executions/response/output.hpp"

namespace functions::executions::response::output {

Output Output::missing() {
  Output out;
  out.output.value = functions::expression::params::TaskOutputError{json::Value()};
  return out;
}

}  // namespace functions::executions::response::output
