// functions::inventions::state::State: the working state of an alpha
// function invention: the invention parameters it was started with and the
// pieces of the function produced so far.
//
// A union tagged by "type", variants in this order (the order of position
// tags, of the expected tags in a reading failure and of the random kind
// choice):
//   "alpha.scalar.branch.function": AlphaScalarBranchState
//   "alpha.scalar.leaf.function":   AlphaScalarLeafState
//   "alpha.vector.branch.function": AlphaVectorBranchState
//   "alpha.vector.leaf.function":   AlphaVectorLeafState
// Read from a mapping (the "type" entry wherever it stands) or a list whose
// first item is the tag. Read directly from a Python argument the tag must
// be a str ("dict keys must have type str" otherwise); read from buffered
// content (a state inside a recursive invention entry) it may also be bytes
// or the position number 0 to 3. Written "type" first, then the kind's
// members (kind_state.hpp).
//
// The default state, a value-initialised State, is the scalar branch kind
// with zero parameters, empty name and spec and every other member absent:
// it stands in for a missing state when an invention chunk becomes its
// final record.
//
// No operation changes a state in place: merges replace it with a copy,
// conversions move it. A plain value; copies are deep.
#pragma once

#include <variant>

#include "lib/record/record.hpp"
#include "src/functions/inventions/state/alpha_scalar_branch_state.hpp"
#include "src/functions/inventions/state/alpha_scalar_leaf_state.hpp"
#include "src/functions/inventions/state/alpha_vector_branch_state.hpp"
#include "src/functions/inventions/state/alpha_vector_leaf_state.hpp"

namespace functions::inventions::state {

struct State {
  std::variant<alpha_scalar_branch_state::AlphaScalarBranchState,
               alpha_scalar_leaf_state::AlphaScalarLeafState,
               alpha_vector_branch_state::AlphaVectorBranchState,
               alpha_vector_leaf_state::AlphaVectorLeafState>
      value;
  static constexpr auto union_form =
      record::tagged("type", "State", "alpha.scalar.branch.function", "alpha.scalar.leaf.function",
                     "alpha.vector.branch.function", "alpha.vector.leaf.function");
};

}  // namespace functions::inventions::state
