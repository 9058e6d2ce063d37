// The compile and input-validation functions of function definitions: each
// reads `function`, then `input`, and calls one operation of Function.
#include "src/functions/function.hpp"

#include <utility>
#include <vector>

#include "python_module/errors.hpp"
#include "python_module/functions/bodies.hpp"
#include "python_module/py_input_value.hpp"
#include "python_module/py_sink.hpp"
#include "python_module/py_source.hpp"

namespace pymod {
namespace {

using functions::expression::input_value::InputValue;
using functions::function::Function;

// Reads the two arguments in order; false with ValueError set. `plain`, if
// given, receives the input's size when its reader counted it.
bool read_arguments(const Slots& slots, std::optional<Function>& function,
                    std::optional<InputValue>& input,
                    std::optional<functions::expression::input_value::PlainSize>* plain = nullptr) {
  auto f = from_py<Function>(slots[0]);
  if (!f.ok()) {
    raise_read_error(f.error());
    return false;
  }
  auto i = read_input_value(slots[1], plain);
  if (!i.ok()) {
    raise_read_error(i.error());
    return false;
  }
  function.emplace(std::move(f).value());
  input.emplace(std::move(i).value());
  return true;
}

// Writes a compile result: None when absent, else the value.
template <class T>
PyObject* optional_to_py(functions::function::Compiled<std::optional<T>> r) {
  if (!r.ok()) return raise_value_error(r.error().display());
  if (!r.value()) Py_RETURN_NONE;
  return to_py(*r.value());
}

}  // namespace

PyObject* validate_function_input(const Slots& slots) {
  std::optional<Function> function;
  std::optional<InputValue> input;
  if (!read_arguments(slots, function, input)) return nullptr;
  const std::optional<bool> valid = function->validate_input(*input);
  if (!valid) Py_RETURN_NONE;
  return PyBool_FromLong(*valid);
}

PyObject* compile_function_tasks(const Slots& slots) {
  std::optional<Function> function;
  std::optional<InputValue> input;
  std::optional<functions::expression::input_value::PlainSize> plain;
  if (!read_arguments(slots, function, input, &plain)) return nullptr;
  auto tasks = std::move(*function).compile_tasks(*input, plain);
  if (!tasks.ok()) return raise_value_error(tasks.error().display());
  return to_py(tasks.value());
}

PyObject* compile_function_output_length(const Slots& slots) {
  std::optional<Function> function;
  std::optional<InputValue> input;
  if (!read_arguments(slots, function, input)) return nullptr;
  auto length = std::move(*function).compile_output_length(*input);
  if (!length.ok()) return raise_value_error(length.error().display());
  if (!length.value()) Py_RETURN_NONE;
  // The whole count: cutting it to 32 bits would report a wrong length.
  return PyLong_FromUnsignedLongLong(*length.value());
}

PyObject* compile_function_input_split(const Slots& slots) {
  std::optional<Function> function;
  std::optional<InputValue> input;
  if (!read_arguments(slots, function, input)) return nullptr;
  return optional_to_py(std::move(*function).compile_input_split(*input));
}

PyObject* compile_function_input_merge(const Slots& slots) {
  auto function = from_py<Function>(slots[0]);
  if (!function.ok()) return raise_read_error(function.error());
  // The inputs to merge, read as a list, become one array value.
  auto inputs = from_py<std::vector<InputValue>>(slots[1]);
  if (!inputs.ok()) return raise_read_error(inputs.error());
  const InputValue merged{std::move(inputs).value()};
  return optional_to_py(std::move(function).value().compile_input_merge(merged));
}

}  // namespace pymod
