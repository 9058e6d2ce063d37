// The alpha vector branch kind of invention state: the shared members of
// kind_state.hpp with the vector function input schema and
// alpha_vector task::BranchTaskExpression items as its tasks.
#pragma once

#include <string_view>

#include "src/functions/alpha_vector/expression/input_schema.hpp"
#include "src/functions/alpha_vector/task.hpp"
#include "src/functions/inventions/state/kind_state.hpp"

namespace functions::inventions::state::alpha_vector_branch_state {

struct AlphaVectorBranchState
    : KindState<AlphaVectorBranchState,
                alpha_vector::expression::input_schema::VectorFunctionInputSchema,
                alpha_vector::task::BranchTaskExpression> {
  static constexpr std::string_view record_name = "AlphaVectorBranchState";
};

}  // namespace functions::inventions::state::alpha_vector_branch_state
