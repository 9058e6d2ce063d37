#include "python_module/py_sink.hpp"

#include "lib/base/fault.hpp"

namespace pymod {

void PySink::put(PyObject* steal) {
  PyRef o = PyRef::steal(steal);
  if (failed_) return;
  if (!o) {
    failed_ = true;
    return;
  }
  if (stack_.empty()) {
    result_ = std::move(o);
    return;
  }
  Open& top = stack_.back();
  int rc = top.is_list ? PyList_Append(top.container.get(), o.get())
                       : PyDict_SetItem(top.container.get(), top.pending_key.get(), o.get());
  if (rc < 0) failed_ = true;
}

void PySink::null() { put(Py_NewRef(Py_None)); }
void PySink::boolean(bool v) { put(PyBool_FromLong(v)); }
void PySink::i64(int64_t v) { put(PyLong_FromLongLong(v)); }
void PySink::u64(uint64_t v) { put(PyLong_FromUnsignedLongLong(v)); }
void PySink::f64(double v) { put(PyFloat_FromDouble(v)); }
void PySink::string(std::string_view v) {
  put(PyUnicode_DecodeUTF8(v.data(), static_cast<Py_ssize_t>(v.size()), "strict"));
}

void PySink::begin_seq(size_t) {
  PyRef list = PyRef::steal(failed_ ? nullptr : PyList_New(0));
  if (!list) failed_ = true;
  stack_.push_back(Open{std::move(list), PyRef(), true});
}

void PySink::begin_map(size_t) {
  PyRef dict = PyRef::steal(failed_ ? nullptr : PyDict_New());
  if (!dict) failed_ = true;
  stack_.push_back(Open{std::move(dict), PyRef(), false});
}

void PySink::end_seq() {
  if (stack_.empty()) QUORUM_FAULT("PySink: end without begin");
  PyRef container = std::move(stack_.back().container);
  stack_.pop_back();
  put(container.release());
}

void PySink::end_map() { end_seq(); }

void PySink::key(std::string_view k) {
  if (failed_) return;
  if (stack_.empty()) QUORUM_FAULT("PySink: key outside a map");
  PyRef key =
      PyRef::steal(PyUnicode_DecodeUTF8(k.data(), static_cast<Py_ssize_t>(k.size()), "strict"));
  if (!key) failed_ = true;
  stack_.back().pending_key = std::move(key);
}

PyObject* PySink::finish() {
  if (failed_) {
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, "could not write the result");
    return nullptr;
  }
  if (!stack_.empty() || !result_) QUORUM_FAULT("PySink: incomplete value");
  return result_.release();
}

}  // namespace pymod
