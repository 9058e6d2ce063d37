// The extension module quorum_core: definition, execution step and the
// registration of the fifty functions.
//
// Multi-phase initialisation: PyInit_quorum_core only hands the interpreter
// the definition. The one execution step registers the functions in table
// order, appending each name to __all__ and setting the function as an
// attribute; the first failure aborts the import. Nothing else is built at
// import time and the module keeps no state of its own.
#include <utility>

#include "python_module/fault_guard.hpp"
#include "python_module/function_call.hpp"
#include "python_module/function_table.hpp"
#include "python_module/interrupts.hpp"
#include "python_module/py_ref.hpp"

namespace pymod {
namespace {

template <size_t I>
PyObject* entry(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return call_function(function_rows()[I], args, nargs, kwnames);
}

using FastWithKeywords = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);

template <size_t... I>
std::array<PyMethodDef, kFunctionCount> make_methods(std::index_sequence<I...>) {
  return {{PyMethodDef{function_rows()[I].sig.name.data(),
                       reinterpret_cast<PyCFunction>(
                           reinterpret_cast<void (*)()>(static_cast<FastWithKeywords>(&entry<I>))),
                       METH_FASTCALL | METH_KEYWORDS, function_rows()[I].doc}...}};
}

// The method records: static for the life of the process, as function
// objects point into them. METH_STATIC is left out on purpose: CPython then
// reports __self__ as None, and each function's __self__ must be the module.
std::array<PyMethodDef, kFunctionCount>& methods() {
  static std::array<PyMethodDef, kFunctionCount> table =
      make_methods(std::make_index_sequence<kFunctionCount>{});
  return table;
}

// Returns the module's __all__ list, creating it when absent.
PyRef all_list(PyObject* module) {
  PyRef all = PyRef::steal(PyObject_GetAttrString(module, "__all__"));
  if (!all) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return PyRef();
    PyErr_Clear();
    all = PyRef::steal(PyList_New(0));
    if (!all || PyObject_SetAttrString(module, "__all__", all.get()) < 0) return PyRef();
    return all;
  }
  if (!PyList_Check(all.get())) {
    PyErr_SetString(PyExc_TypeError, "__all__ must be a list");
    return PyRef();
  }
  return all;
}

bool register_functions(PyObject* module) {
  PyRef module_name = PyRef::steal(PyObject_GetAttrString(module, "__name__"));
  if (!module_name) return false;
  for (PyMethodDef& def : methods()) {
    PyRef fn = PyRef::steal(PyCMethod_New(&def, module, module_name.get(), nullptr));
    if (!fn) return false;
    PyRef name = PyRef::steal(PyObject_GetAttrString(fn.get(), "__name__"));
    if (!name) return false;
    if (!PyUnicode_Check(name.get())) {
      PyErr_SetString(PyExc_TypeError, "function __name__ must be a str");
      return false;
    }
    PyRef all = all_list(module);
    if (!all) return false;
    if (PyList_Append(all.get(), name.get()) < 0) {
      PyErr_Clear();
      QUORUM_FAULT("could not append __name__ to __all__");
    }
    if (PyObject_SetAttr(module, name.get(), fn.get()) < 0) return false;
  }
  return true;
}

int module_exec(PyObject* module) {
  return guarded<int>(-1, [&]() -> int {
    if (!module) {
      if (!PyErr_Occurred()) {
        PyErr_SetString(PyExc_SystemError, "attempted to fetch exception but none was set");
      }
      return -1;
    }
    if (!PyModule_Check(module)) {
      PyErr_SetString(PyExc_TypeError, "object cannot be converted to 'PyModule'");
      return -1;
    }
    install_interrupt_poll();
    return register_functions(module) ? 0 : -1;
  });
}

PyModuleDef_Slot module_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&module_exec)},
    {0, nullptr},
};

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT, "quorum_core", "", 0, nullptr, module_slots, nullptr, nullptr, nullptr,
};

}  // namespace
}  // namespace pymod

PyMODINIT_FUNC PyInit_quorum_core(void) { return PyModuleDef_Init(&pymod::module_def); }
