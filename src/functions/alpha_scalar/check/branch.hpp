// The quality check of an alpha branch scalar function: its shape,
// description, schema and tasks, then its translation run on example inputs
// (each task's input checked against the child it calls when children are
// given), where every task must score sensibly and take an input derived
// from the parent's; each placeholder's schema must yield example inputs.
#pragma once

#include <cstdint>
#include <optional>

#include "src/functions/alpha_scalar/check/common.hpp"
#include "src/functions/alpha_scalar/function.hpp"
#include "src/functions/check/check_result.hpp"

namespace functions::alpha_scalar::check::branch {

// Success, or the first failure's coded message. `children` is only read;
// null means no children map, and then no child is looked up.
functions::check::CheckResult<> check_alpha_branch_scalar_function(
    function::RemoteFunction function, const common::ChildDefinitions* children,
    std::optional<uint64_t> seed);

}  // namespace functions::alpha_scalar::check::branch
