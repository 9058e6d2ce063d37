#include "python_module/function_call.hpp"

#include "lib/base/call_budget.hpp"
#include "python_module/call_depth.hpp"
#include "python_module/errors.hpp"
#include "python_module/fault_guard.hpp"
#include "python_module/interrupts.hpp"
#include "python_module/py_ref.hpp"

namespace pymod {
namespace {

// A call whose work budget ran out ends with the budget's error, whatever
// its body made of the failed evaluation: an evaluation cut short by the
// budget may have been taken for an ordinary failure (an error the body
// reports, or a variant that did not match).
PyObject* within_budget(const base::CallBudget::Scope& budget, PyObject* result) {
  if (!budget.spent()) return result;
  const PyRef dropped = PyRef::steal(result);
  if (!result && !PyErr_ExceptionMatches(PyExc_ValueError)) return nullptr;
  PyErr_Clear();
  return raise_value_error(base::CallBudget::exceeded_message());
}

}  // namespace

PyObject* call_function(const FunctionRow& row, PyObject* const* args, Py_ssize_t nargs,
                        PyObject* kwnames) {
  return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
    CallDepth depth;
    if (!depth.entered()) return nullptr;
    const base::CallBudget::Scope budget;
    Slots slots;
    if (!bind(row.sig, args, nargs, kwnames, slots)) return nullptr;
    for (size_t p = 0; p < row.sig.param_count; ++p) {
      if (slots[p] == Py_None && row.sig.none_is_absent(p)) slots[p] = nullptr;
    }
    return raise_pending_interrupt(within_budget(budget, row.body(slots)));
  });
}

}  // namespace pymod
