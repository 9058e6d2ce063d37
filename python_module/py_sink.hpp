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
#include "python_module/py_key_cache.hpp"
#include "python_module/py_ref.hpp"

namespace pymod {

// Builds Python objects; a null reference stands for a failed step, and the
// first failure is remembered so that nothing more is attempted after it.
// Keys and short texts come from the caches of py_key_cache.hpp. A list is
// made at the size its writer announces and filled in place; it is cut to
// the items actually written, or grown by appending past that size.
class PyTree {
 public:
  struct List {
    PyRef list;
    Py_ssize_t size = 0;    // slots made up front
    Py_ssize_t filled = 0;  // slots holding an item
  };
  using Value = PyRef;
  using Seq = List;
  using Map = PyRef;
  using Key = PyRef;
  static constexpr bool kWritesAbsentOptionals = false;

  Value null() { return made(Py_NewRef(Py_None)); }
  Value boolean(bool v) { return made(PyBool_FromLong(v)); }
  Value i64(int64_t v) { return made(PyLong_FromLongLong(v)); }
  Value u64(uint64_t v) { return made(PyLong_FromUnsignedLongLong(v)); }
  Value f64(double v) { return made(PyFloat_FromDouble(v)); }
  Value string(std::string_view v) { return made(cached_text(v)); }
  Seq new_seq(size_t size_hint) {
    const auto size = static_cast<Py_ssize_t>(size_hint);
    return List{made(PyList_New(size)), size, 0};
  }
  void push(Seq& s, Value&& v) {
    if (failed_) return;
    if (s.filled < s.size) {
      // Steals the item; the slot was empty, so nothing is released.
      if (PyList_SetItem(s.list.get(), s.filled++, v.release()) < 0) failed_ = true;
    } else if (PyList_Append(s.list.get(), v.get()) < 0) {
      failed_ = true;
    }
  }
  Value end_seq(Seq&& s) {
    if (!failed_ && s.filled < s.size &&
        PyList_SetSlice(s.list.get(), s.filled, s.size, nullptr) < 0) {
      failed_ = true;
    }
    return std::move(s.list);
  }
  Map new_map(size_t) { return made(PyDict_New()); }
  Key key(std::string_view k) { return made(cached_key(k)); }
  void insert(Map& m, Key&& k, Value&& v, bool) {
    if (!failed_ && PyDict_SetItem(m.get(), k.get(), v.get()) < 0) failed_ = true;
  }
  Value end_map(Map&& m, bool) { return std::move(m); }

  bool failed() const { return failed_; }

 private:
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

// Holds off the cyclic collector while a result is built. Nothing being
// built can be garbage before it is returned, so a collection in the middle
// only walks the new objects, and moves them to older generations, which
// brings the next full collection of the whole heap sooner. Building runs
// no Python code and never lets go of the interpreter lock, so nothing else
// sees the pause; the collector catches up at its next allocation after it.
class CollectorPause {
 public:
  CollectorPause() : was_enabled_(PyGC_Disable() == 1) {}
  ~CollectorPause() {
    if (was_enabled_) PyGC_Enable();
  }
  CollectorPause(const CollectorPause&) = delete;
  CollectorPause& operator=(const CollectorPause&) = delete;

 private:
  bool was_enabled_;
};

// Writes a record as new Python objects; nullptr with an exception set on failure.
template <class T>
PyObject* to_py(const T& value) {
  CollectorPause pause;
  PySink sink;
  record::Traits<T>::write(value, sink);
  return sink.finish();
}

}  // namespace pymod
