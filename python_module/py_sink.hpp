// PySink: builds new Python objects from a record writer's events.
//
// Records become dicts, sequences lists, texts str, integers int, floats
// float. A failed allocation keeps the first Python exception; later events
// are ignored and finish() returns nullptr with that exception set.
//
// Requires: the interpreter lock is held.
#pragma once

#include <array>
#include <memory>

#include "lib/record/record.hpp"
#include "lib/record/sink.hpp"
#include "lib/record/tree_builder.hpp"
#include "python_module/py_ref.hpp"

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
  Key key(std::string_view k);
  void insert(Map& m, Key&& k, Value&& v, bool) {
    if (!failed_ && PyDict_SetItem(m.get(), k.get(), v.get()) < 0) failed_ = true;
  }
  Value end_map(Map&& m, bool) { return std::move(m); }

  bool failed() const { return failed_; }

 private:
  // Keys repeat: the field names of records, the keys of many alike
  // objects. Once a tree has written kKeysBeforeKeeping keys, the str of a
  // short key is kept by its text, so that a repeated key is one lookup and
  // its hash is computed once; small trees never pay for the table.
  static constexpr size_t kKeysBeforeKeeping = 16;
  static constexpr size_t kKeptKeys = 64;  // a power of two
  static constexpr size_t kMaxKeptKey = 22;
  struct KeptKey {
    PyRef key;
    uint8_t size = 0;
    char text[kMaxKeptKey];
  };

  PyRef made(PyObject* steal) {
    PyRef ref = PyRef::steal(steal);
    if (failed_) return PyRef();
    if (!ref) failed_ = true;
    return ref;
  }
  bool failed_ = false;
  size_t keys_written_ = 0;
  std::unique_ptr<std::array<KeptKey, kKeptKeys>> kept_;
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
