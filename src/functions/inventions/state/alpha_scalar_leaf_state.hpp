// The alpha scalar leaf kind of invention state: the shared members of
// kind_state.hpp with the object input schema and
// alpha_scalar task::LeafTaskExpression items as its tasks.
#pragma once

#include <string_view>

#include "src/functions/alpha_scalar/task.hpp"
#include "src/functions/expression/input_schema.hpp"
#include "src/functions/inventions/state/kind_state.hpp"

namespace functions::inventions::state::alpha_scalar_leaf_state {

struct AlphaScalarLeafState
    : KindState<AlphaScalarLeafState, expression::input_schema::ObjectInputSchema,
                alpha_scalar::task::LeafTaskExpression> {
  static constexpr std::string_view record_name = "AlphaScalarLeafState";
};

}  // namespace functions::inventions::state::alpha_scalar_leaf_state
