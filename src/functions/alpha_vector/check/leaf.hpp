// The quality check of an alpha leaf vector function: its shape,
// description, schema and tasks, then its translation run on example inputs,
// where the vector fields must agree, merged subsets of the splits must
// compile again, every task must rank sensibly with responses that depend on
// the input and differ from each other, and every media kind of the schema
// must reach some task.
#pragma once

#include <cstdint>
#include <optional>

#include "src/functions/alpha_vector/function.hpp"
#include "src/functions/check/check_result.hpp"

namespace functions::alpha_vector::check::leaf {

// Success, or the first failure's coded message. Without a seed the check
// draws from the operating system.
functions::check::CheckResult<> check_alpha_leaf_vector_function(function::RemoteFunction function,
                                                                 std::optional<uint64_t> seed);

}  // namespace functions::alpha_vector::check::leaf
