// The quality check of an alpha branch vector function: its shape,
// description, schema, tasks and mix of scalar-like and vector-like tasks,
// then its translation run on example inputs (each task's input checked
// against the child it calls when children are given), where the vector
// fields must agree, merged subsets of the splits must compile again, every
// task must rank sensibly on inputs derived from the parent's; each
// placeholder must pass the field check of its kind.
#pragma once

#include <cstdint>
#include <optional>

#include "src/functions/alpha_scalar/check/common.hpp"
#include "src/functions/alpha_vector/function.hpp"
#include "src/functions/check/check_result.hpp"

namespace functions::alpha_vector::check::branch {

// Success, or the first failure's coded message. `children` is only read;
// null means no children map, and then no child is looked up.
functions::check::CheckResult<> check_alpha_branch_vector_function(
    function::RemoteFunction function,
    const alpha_scalar::check::common::ChildDefinitions* children, std::optional<uint64_t> seed);

}  // namespace functions::alpha_vector::check::branch
