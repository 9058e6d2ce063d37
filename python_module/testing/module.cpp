// quorum_core_testing: engine entry points for the Python test suites.
//
// Built only with -DQUORUM_TESTING=ON and never installed. Each entry point
// runs through the same call frame as quorum_core (binding, fault guard,
// reading and writing); the rows below are the whole module.
#include <string>

#include "python_module/binding.hpp"
#include "python_module/call_depth.hpp"
#include "python_module/errors.hpp"
#include "python_module/fault_guard.hpp"
#include "python_module/interrupts.hpp"
#include "python_module/py_ref.hpp"
#include "python_module/py_sink.hpp"
#include "python_module/py_source.hpp"
#include "python_module/testing/entries.hpp"

namespace pymod::testing {
namespace {

template <size_t I>
PyObject* entry(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
    CallDepth depth;
    if (!depth.entered()) return nullptr;
    const TestingRow& row = kTestingRows[I];
    Slots slots;
    if (!bind(row.sig, args, nargs, kwnames, slots)) return nullptr;
    return raise_pending_interrupt(row.body(slots));
  });
}

using FastWithKeywords = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);

template <size_t... I>
std::array<PyMethodDef, kTestingCount + 1> make_methods(std::index_sequence<I...>) {
  return {{PyMethodDef{kTestingRows[I].sig.name.data(),
                       reinterpret_cast<PyCFunction>(
                           reinterpret_cast<void (*)()>(static_cast<FastWithKeywords>(&entry<I>))),
                       METH_FASTCALL | METH_KEYWORDS, kTestingRows[I].doc}...,
           PyMethodDef{nullptr, nullptr, 0, nullptr}}};
}

std::array<PyMethodDef, kTestingCount + 1> methods =
    make_methods(std::make_index_sequence<kTestingCount>{});

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "quorum_core_testing",
    "Engine entry points for tests.",
    0,
    methods.data(),
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace
}  // namespace pymod::testing

PyMODINIT_FUNC PyInit_quorum_core_testing(void) {
  pymod::install_interrupt_poll();
  return PyModuleDef_Init(&pymod::testing::module_def);
}
