// The quality check of an alpha leaf scalar function: its shape,
// description, schema and tasks, then its translation run on example
// inputs, where every task must compile, score sensibly and depend on the
// input, and every media kind of the schema must reach some task.
#pragma once

#include <cstdint>
#include <optional>

#include "src/functions/alpha_scalar/function.hpp"
#include "src/functions/check/check_result.hpp"

namespace functions::alpha_scalar::check::leaf {

// Success, or the first failure's coded message. Without a seed the check
// draws from the operating system.
functions::check::CheckResult<> check_alpha_leaf_scalar_function(function::RemoteFunction function,
                                                                 std::optional<uint64_t> seed);

}  // namespace functions::alpha_scalar::check::leaf
