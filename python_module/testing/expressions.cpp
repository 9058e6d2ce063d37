#include "python_module/testing/expressions.hpp"

#include "lib/jmespath/search.hpp"
#include "lib/starlark/convert.hpp"
#include "python_module/errors.hpp"
#include "python_module/py_sink.hpp"
#include "python_module/py_source.hpp"
#include "src/functions/expression/input_value_expression.hpp"

namespace pymod::testing {

using functions::expression::expression::WithExpression;
using functions::expression::input_value::InputValue;
using functions::expression::input_value::InputValueExpression;
using functions::expression::params::Params;
using functions::expression::params::TaskOutput;
using functions::expression::params::TaskOutputOwned;

PyObject* jmespath_search(const Slots& slots) {
  auto expression = from_py<std::string>(slots[0]);
  if (!expression.ok()) return raise_read_error(expression.error());
  auto data = from_py<json::Value>(slots[1]);
  if (!data.ok()) return raise_read_error(data.error());
  auto result = jmespath::search_json(expression.value(), data.value());
  if (!result.ok()) return raise_value_error(result.error());
  return to_py(result.value());
}

PyObject* starlark_eval(const Slots& slots) {
  auto program = from_py<std::string>(slots[0]);
  if (!program.ok()) return raise_read_error(program.error());
  json::Value input;
  if (slots[1]) {
    auto read = from_py<json::Value>(slots[1]);
    if (!read.ok()) return raise_read_error(read.error());
    input = std::move(read).value();
  }
  auto result = starlark::starlark_eval_json(program.value(), input);
  if (!result.ok()) return raise_value_error(result.error());
  return to_py(result.value());
}

PyObject* compile_input_expression(const Slots& slots) {
  auto slot = from_py<WithExpression<InputValueExpression>>(slots[0]);
  if (!slot.ok()) return raise_read_error(slot.error());
  auto input = from_py<InputValue>(slots[1]);
  if (!input.ok()) return raise_read_error(input.error());
  Params params(input.value());
  auto tree = functions::expression::expression::compile_one<InputValueExpression>(
      std::move(slot).value(), params);
  if (!tree.ok()) return raise_value_error(tree.error().display());
  auto value = std::move(tree).value().compile(params);
  if (!value.ok()) return raise_value_error(value.error().display());
  return to_py(value.value());
}

PyObject* task_output_special(const Slots& slots) {
  using functions::expression::special::Special;
  auto name = from_py<Special>(slots[0]);
  if (!name.ok()) return raise_read_error(name.error());
  std::optional<TaskOutputOwned> output;
  if (slots[1] && slots[1] != Py_None) {
    auto read = from_py<TaskOutputOwned>(slots[1]);
    if (!read.ok()) return raise_read_error(read.error());
    output = std::move(read).value();
  }
  InputValue input{InputValue::Object{}};
  Params params(input);
  if (output) params.output = TaskOutput::borrow(*output);
  auto answer = functions::expression::expression::compile_one<TaskOutputOwned>(
      functions::expression::expression::Expression::special(name.value()), params);
  if (!answer.ok()) return raise_value_error(answer.error().display());
  return to_py(answer.value());
}

PyObject* read_expression(const Slots& slots) {
  using functions::expression::expression::Expression;
  auto whole = from_py<bool>(slots[1]);
  if (!whole.ok()) return raise_read_error(whole.error());
  record::Result<Expression> e = base::err(record::Error{});
  if (whole.value()) {
    auto buffered = PySource(slots[0]).buffer();
    if (!buffered.ok()) return raise_read_error(buffered.error());
    e = record::from_content<Expression>(buffered.value());
  } else {
    e = from_py<Expression>(slots[0]);
  }
  if (!e.ok()) return raise_read_error(e.error());
  return to_py(e.value());
}

}  // namespace pymod::testing
