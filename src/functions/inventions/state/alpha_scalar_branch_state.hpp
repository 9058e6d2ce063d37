// The alpha scalar branch kind of invention state: the shared members of
// kind_state.hpp with the object input schema and
// alpha_scalar task::BranchTaskExpression items as its tasks.
#pragma once

#include <string_view>

#include "src/functions/alpha_scalar/task.hpp"
#include "src/functions/expression/input_schema.hpp"
#include "src/functions/inventions/state/kind_state.hpp"

namespace functions::inventions::state::alpha_scalar_branch_state {

struct AlphaScalarBranchState
    : KindState<AlphaScalarBranchState, expression::input_schema::ObjectInputSchema,
                alpha_scalar::task::BranchTaskExpression> {
  static constexpr std::string_view record_name = "AlphaScalarBranchState";
};

}  // namespace functions::inventions::state::alpha_scalar_branch_state
