#include "src/functions/expression/starlark/to_starlark.hpp"

#include <limits>

#include "lib/base/fault.hpp"
#include "lib/starlark/convert.hpp"

namespace functions::expression::starlark {

::starlark::Value task_output_to_starlark(::starlark::Evaluation& ev,
                                          const params::TaskOutputOwned& out) {
  if (out.kind() == params::TaskOutputOwned::kErr) {
    return ::starlark::json_to_starlark(ev,
                                        std::get<params::TaskOutputOwned::kErr>(out.value).error);
  }
  return to_starlark(ev, out);
}

}  // namespace functions::expression::starlark
