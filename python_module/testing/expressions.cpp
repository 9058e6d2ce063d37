/*
 * Test entry points that drive the expression engines from Python: a JMESPath search, a Starlark
 * evaluation, compiling an input-value expression slot, compiling a special task-output
 * expression, and reading an expression either directly or from a buffered copy. Arguments are
 * read with from_py, or streamed by read_generic straight into an engine's own values under a
 * fresh ReadBudget with no memos. Results come back through to_py or, for a search, through
 * engine_value_to_py. Read failures raise read errors, and engine failures go through
 * raise_value_error.
 */
#include "python_module/testing/expressions.hpp"

#include <cmath>

#include "lib/base/native_stack.hpp"
#include "lib/jmespath/builder.hpp"
#include "lib/jmespath/search.hpp"
#include "lib/starlark/convert.hpp"
#include "python_module/errors.hpp"
#include "python_module/py_generic.hpp"
#include "python_module/py_sink.hpp"
#include "python_module/py_source.hpp"
#include "src/functions/expression/input_value_expression.hpp"
#include "src/functions/expression/jmespath_document.hpp"
#include "src/functions/expression/starlark/to_starlark.hpp"

namespace pymod::testing {

using functions::expression::expression::WithExpression;
using functions::expression::input_value::InputValue;
using functions::expression::input_value::InputValueExpression;
using functions::expression::params::Params;
using functions::expression::params::TaskOutput;
using functions::expression::params::TaskOutputOwned;
using functions::expression::starlark::StarlarkTree;

namespace {

// Unlike pymod::too_deep, which yields a reading failure, this sets a Python ValueError and gives
// an empty reference, so a caller can return it straight up the recursion.
PyRef too_deep() {
  PyErr_SetString(PyExc_ValueError, "Value nested too deeply");
  return PyRef();
}

// A search result as new Python objects: the engine's numbers by kind,
// non-finite floats and expression references as None, objects in the
// engine's sorted key order. Depth is bounded by the engine's value limits
// and by the thread's remaining stack (a ValueError where it runs short).
PyRef engine_value_to_py(const jmespath::Value& v, uintptr_t floor) {
  // Scalars need no stack check; only arrays and objects recurse, so only they test the room left
  // above `floor`.
  switch (v.type()) {
    case jmespath::Type::kNull:
    case jmespath::Type::kExpref:
      return PyRef::steal(Py_NewRef(Py_None));
    case jmespath::Type::kBool:
      return PyRef::steal(PyBool_FromLong(v.as_bool()));
    case jmespath::Type::kI64:
      return PyRef::steal(PyLong_FromLongLong(v.as_i64()));
    case jmespath::Type::kU64:
      return PyRef::steal(PyLong_FromUnsignedLongLong(v.as_u64()));
    case jmespath::Type::kF64:
      if (!std::isfinite(v.as_f64())) return PyRef::steal(Py_NewRef(Py_None));
      return PyRef::steal(PyFloat_FromDouble(v.as_f64()));
    case jmespath::Type::kString: {
      const std::string& s = v.as_string();
      // With "strict", text that is not valid UTF-8 gives a null reference with UnicodeDecodeError
      // set, and that null is passed on as the failure.
      return PyRef::steal(
          PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "strict"));
    }
    case jmespath::Type::kArray: {
      if (!base::NativeStack::has_room(floor)) return too_deep();
      const jmespath::Array& items = v.as_array();
      // The list is created at its final size and each slot is filled in order; PyList_SetItem
      // takes over the item's reference, so the item is released into it.
      PyRef list = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(items.size())));
      if (!list) return list;
      for (size_t i = 0; i < items.size(); ++i) {
        PyRef item = engine_value_to_py(items[i], floor);
        // A failed item is returned as the failure, with its exception still set, and the rest of
        // the list is abandoned.
        if (!item) return item;
        PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item.release());
      }
      return list;
    }
    case jmespath::Type::kObject: {
      if (!base::NativeStack::has_room(floor)) return too_deep();
      PyRef dict = PyRef::steal(PyDict_New());
      if (!dict) return dict;
      for (const jmespath::Member& m : v.as_object()) {
        // Each value is converted before its key; PyDict_SetItem does not take the key's or the
        // value's reference, so both stay owned by their PyRef.
        PyRef item = engine_value_to_py(m.value, floor);
        if (!item) return item;
        PyRef key = PyRef::steal(
            PyUnicode_DecodeUTF8(m.key.data(), static_cast<Py_ssize_t>(m.key.size()), "strict"));
        // A failed decode or insert leaves the interpreter's exception set, and an empty reference
        // reports it. Should two members share a key, the later member's value stays.
        if (!key || PyDict_SetItem(dict.get(), key.get(), item.get()) < 0) return PyRef();
      }
      return dict;
    }
  }
  // This is reached only for a type outside the cases above, which then reads as None.
  return PyRef::steal(Py_NewRef(Py_None));
}

}  // namespace

PyObject* jmespath_search(const Slots& slots) {
  // The expression text is read first; a non-str argument fails before the document is touched.
  auto expression = from_py<std::string>(slots[0]);
  if (!expression.ok()) return raise_read_error(expression.error());
  // The document goes straight from Python into engine values.
  jmespath::Builder document;
  ReadBudget budget;
  // Depth starts at 0 under a fresh budget at the default limits, so the document obeys the same
  // nesting and size bounds as any other read.
  auto read = read_generic(slots[1], 0, budget, document);
  if (!read.ok()) return raise_read_error(read.error());
  auto result = jmespath::search_value(expression.value(), document.take());
  if (!result.ok()) return raise_value_error(result.error());
  // The stack floor is taken here, at the outer call, so each recursive level measures against the
  // same starting point.
  return engine_value_to_py(result.value(), base::NativeStack::floor()).release();
}

PyObject* starlark_eval(const Slots& slots) {
  auto program = from_py<std::string>(slots[0]);
  if (!program.ok()) return raise_read_error(program.error());
  // The input goes straight from Python onto the evaluation's heap.
  starlark::Evaluation ev(program.value());
  ::starlark::Value input = ::starlark::Value::none();
  // The input slot is null when the caller omits the optional argument; the program then runs with
  // None as its input.
  if (slots[1]) {
    // The evaluation is built before the input is read, so the tree can place the input's values
    // on that evaluation's heap.
    record::ContainerStack<StarlarkTree> tree(ev);
    ReadBudget budget;
    auto read = read_generic(slots[1], 0, budget, tree);
    if (!read.ok()) return raise_read_error(read.error());
    input = tree.take();
  }
  auto result = starlark::starlark_eval_json_with(ev, input);
  if (!result.ok()) return raise_value_error(result.error());
  return to_py(result.value());
}

PyObject* compile_input_expression(const Slots& slots) {
  auto slot = from_py<WithExpression<InputValueExpression>>(slots[0]);
  if (!slot.ok()) return raise_read_error(slot.error());
  auto input = from_py<InputValue>(slots[1]);
  if (!input.ok()) return raise_read_error(input.error());
  // Params is built from the input value that was read, which stays alive as a local until
  // compilation returns.
  Params params(input.value());
  // The slot is moved into compile_slot, so it cannot be used after this call.
  auto value = InputValueExpression::compile_slot(std::move(slot).value(), params);
  if (!value.ok()) return raise_value_error(value.error().display());
  return to_py(value.value());
}

PyObject* task_output_special(const Slots& slots) {
  using functions::expression::special::Special;
  auto name = from_py<Special>(slots[0]);
  if (!name.ok()) return raise_read_error(name.error());
  std::optional<TaskOutputOwned> output;
  // A null slot or an explicit None both mean no task output, and then Params has no output set.
  if (slots[1] && slots[1] != Py_None) {
    auto read = from_py<TaskOutputOwned>(slots[1]);
    if (!read.ok()) return raise_read_error(read.error());
    output = std::move(read).value();
  }
  // The special name is compiled against an empty object as input.
  InputValue input{InputValue::Object{}};
  Params params(input);
  // Params only borrows the output, which lives in `output` until compile_one has returned.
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
  // This starting error is replaced in both branches below before it is tested.
  record::Result<Expression> e = base::err(record::Error{});
  if (whole.value()) {
    // The whole value is first buffered into content by a temporary source with its own budget,
    // and then parsed from that content. This exercises the buffered path rather than the in-place
    // read used when `whole` is false.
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
