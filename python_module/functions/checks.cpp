// The field checks of function definitions: None when the check passes, a
// ValueError with its coded message when it fails.
#include <optional>

#include "python_module/errors.hpp"
#include "python_module/functions/bodies.hpp"
#include "python_module/py_source.hpp"
#include "src/functions/check/check_scalar_fields.hpp"
#include "src/functions/check/check_vector_fields.hpp"

namespace pymod {

namespace {

PyObject* check_outcome(const functions::check::CheckResult<>& result) {
  if (!result.ok()) return raise_value_error(result.error().message);
  Py_RETURN_NONE;
}

}  // namespace

PyObject* check_scalar_fields(const Slots& slots) {
  namespace check = functions::check::check_scalar_fields;
  auto fields = from_py<check::ScalarFieldsValidation>(slots[0]);
  if (!fields.ok()) return raise_read_error(fields.error());
  return check_outcome(check::check_scalar_fields(std::move(fields).value(), std::nullopt));
}

PyObject* check_vector_fields(const Slots& slots) {
  namespace check = functions::check::check_vector_fields;
  auto fields = from_py<check::VectorFieldsValidation>(slots[0]);
  if (!fields.ok()) return raise_read_error(fields.error());
  return check_outcome(check::check_vector_fields(std::move(fields).value(), std::nullopt));
}

}  // namespace pymod
