// The quality checks of alpha functions: None when the check passes, a
// ValueError with its coded message when it fails. The function is read
// first; `children` (branch checks) is read only when it is not None, and
// None means no children map at all rather than an empty one.
#include <optional>
#include <utility>

#include "python_module/errors.hpp"
#include "python_module/functions/bodies.hpp"
#include "python_module/py_source.hpp"
#include "src/functions/alpha_scalar/check/branch.hpp"
#include "src/functions/alpha_scalar/check/leaf.hpp"
#include "src/functions/alpha_vector/check/branch.hpp"
#include "src/functions/alpha_vector/check/leaf.hpp"

namespace pymod {

namespace {

using functions::alpha_scalar::check::common::ChildDefinitions;

PyObject* outcome(const functions::check::CheckResult<>& result) {
  if (!result.ok()) return raise_value_error(result.error().message);
  Py_RETURN_NONE;
}

template <class Function, class Check>
PyObject* run_leaf(const Slots& slots, Check check) {
  auto function = from_py<Function>(slots[0]);
  if (!function.ok()) return raise_read_error(function.error());
  return outcome(check(std::move(function).value(), std::nullopt));
}

template <class Function, class Check>
PyObject* run_branch(const Slots& slots, Check check) {
  auto function = from_py<Function>(slots[0]);
  if (!function.ok()) return raise_read_error(function.error());
  std::optional<ChildDefinitions> children;
  if (slots[1]) {
    auto read = from_py<ChildDefinitions>(slots[1]);
    if (!read.ok()) return raise_read_error(read.error());
    children = std::move(read).value();
  }
  return outcome(check(std::move(function).value(), children ? &*children : nullptr, std::nullopt));
}

}  // namespace

PyObject* alpha_check_leaf_scalar_function(const Slots& slots) {
  return run_leaf<functions::alpha_scalar::function::RemoteFunction>(
      slots, &functions::alpha_scalar::check::leaf::check_alpha_leaf_scalar_function);
}

PyObject* alpha_check_branch_scalar_function(const Slots& slots) {
  return run_branch<functions::alpha_scalar::function::RemoteFunction>(
      slots, &functions::alpha_scalar::check::branch::check_alpha_branch_scalar_function);
}

PyObject* alpha_check_leaf_vector_function(const Slots& slots) {
  return run_leaf<functions::alpha_vector::function::RemoteFunction>(
      slots, &functions::alpha_vector::check::leaf::check_alpha_leaf_vector_function);
}

PyObject* alpha_check_branch_vector_function(const Slots& slots) {
  return run_branch<functions::alpha_vector::function::RemoteFunction>(
      slots, &functions::alpha_vector::check::branch::check_alpha_branch_vector_function);
}

}  // namespace pymod
