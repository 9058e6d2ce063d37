// PySink: builds new Python objects from a record writer's events.
//
// Records become dicts, sequences lists, texts str, integers int, floats
// float. A failed allocation keeps the first Python exception; later events
// are ignored and finish() returns nullptr with that exception set.
//
// Requires: the interpreter lock is held.
#pragma once

#include "lib/record/record.hpp"
#include "lib/record/sink.hpp"
#include "lib/record/tree_builder.hpp"
#include "python_module/py_ref.hpp"
#include "python_module/static_names.hpp"

namespace pymod {

// Builds Python objects; a null reference stands for a failed step, and the
// first failure is remembered so that nothing more is attempted after it.
class PyTree {
 public:
  using Value = PyRef;
  using Seq = PyRef;
  using Map = PyRef;
  using Key = PyRef;
  static constexpr bool kWritesAbsentOptionals = false;

  Value null() { return made(Py_NewRef(Py_None)); }
  Value boolean(bool v) { return made(PyBool_FromLong(v)); }
  Value i64(int64_t v) { return made(PyLong_FromLongLong(v)); }
  Value u64(uint64_t v) { return made(PyLong_FromUnsignedLongLong(v)); }
  Value f64(double v) { return made(PyFloat_FromDouble(v)); }
  Value string(std::string_view v) {
    return made(PyUnicode_DecodeUTF8(v.data(), static_cast<Py_ssize_t>(v.size()), "strict"));
  }
  Seq new_seq(size_t) { return made(PyList_New(0)); }
  void push(Seq& s, Value&& v) {
    if (!failed_ && PyList_Append(s.get(), v.get()) < 0) failed_ = true;
  }
  Value end_seq(Seq&& s) { return std::move(s); }
  Map new_map(size_t) { return made(PyDict_New()); }
  Key key(std::string_view k) { return string(k); }
  // Static texts: the one interned str of each, its hash already known.
  Key static_key(std::string_view k) { return static_text(k); }
  Value static_string(std::string_view v) { return static_text(v); }
  void insert(Map& m, Key&& k, Value&& v, bool) {
    if (!failed_ && PyDict_SetItem(m.get(), k.get(), v.get()) < 0) failed_ = true;
  }
  Value end_map(Map&& m, bool) { return std::move(m); }

  bool failed() const { return failed_; }

 private:
  PyRef static_text(std::string_view t) {
    if (failed_) return PyRef();
    PyObject* o = static_name(t);
    if (!o) failed_ = true;
    return PyRef::borrow(o);
  }
  PyRef made(PyObject* steal) {
    PyRef ref = PyRef::steal(steal);
    if (failed_) return PyRef();
    if (!ref) failed_ = true;
    return ref;
  }
  bool failed_ = false;
};

class PySink final : public record::TreeSink<PyTree> {
 public:
  // The finished object (new reference), or nullptr with an exception set.
  PyObject* finish();
};

// Writes a record as new Python objects; nullptr with an exception set on failure.
template <class T>
PyObject* to_py(const T& value) {
  PySink sink;
  record::Traits<T>::write(value, sink);
  return sink.finish();
}

}  // namespace pymod
