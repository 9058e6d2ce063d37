// Telling exact built-in types by their type pointer, and walking exact
// lists, tuples and dicts in place, as every reader of Python objects here
// does: items by index and entries with PyDict_Next, without a call into the
// interpreter.
//
// Requires: the interpreter lock is held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "python_module/py_ref.hpp"
#include "python_module/python.hpp"

namespace pymod {

// What an object is by its type pointer alone (subclasses are kOther; kSeq
// is a list or tuple): the kinds every reader here reads in place, the
// commonest told first.
enum class Exact : uint8_t { kStr, kDict, kInt, kSeq, kFloat, kNone, kBool, kOther };
inline Exact exact_kind(PyObject* o) {
  const PyTypeObject* type = Py_TYPE(o);
  if (type == &PyUnicode_Type) return Exact::kStr;
  if (type == &PyDict_Type) return Exact::kDict;
  if (type == &PyLong_Type) return Exact::kInt;
  if (type == &PyList_Type || type == &PyTuple_Type) return Exact::kSeq;
  if (type == &PyFloat_Type) return Exact::kFloat;
  if (o == Py_None) return Exact::kNone;
  if (o == Py_True || o == Py_False) return Exact::kBool;
  return Exact::kOther;
}

// None, a bool, or an exact str, int or float: read without running user
// code, so that a container cannot change while one of them is read.
inline bool exact_scalar(PyObject* o) {
  const PyTypeObject* type = Py_TYPE(o);
  return o == Py_None || type == &PyUnicode_Type || type == &PyLong_Type || type == &PyFloat_Type ||
         o == Py_True || o == Py_False;
}

// The items of an exact list or tuple.
class ExactItems {
 public:
  explicit ExactItems(PyObject* seq) : seq_(seq), list_(Py_TYPE(seq) == &PyList_Type) {}

  bool list() const { return list_; }
  // A list's size now: user code run while it is read may change it.
  Py_ssize_t size() const { return list_ ? PyList_Size(seq_) : PyTuple_Size(seq_); }
  // Borrowed. Requires: `i` < size().
  PyObject* operator[](Py_ssize_t i) const {
    return list_ ? PyList_GetItem(seq_, i) : PyTuple_GetItem(seq_, i);
  }

  // For a reader that takes the size once and then reads the items one by
  // one, running user code in between: items are fetched as
  // PySequence_GetItem would, so a list that user code has shortened below
  // `i` gives the interpreter's IndexError (set; false).
  bool still_has(Py_ssize_t i) const {
    if (!list_ || i < PyList_Size(seq_)) return true;
    PyErr_SetString(PyExc_IndexError, "list index out of range");
    return false;
  }

  // The item at `i`, held while it is read when user code run meanwhile
  // could take it out of its list and free it: a list's item that is no
  // exact scalar.
  class Item {
   public:
    Item(const ExactItems& items, Py_ssize_t i) : o_(items[i]) {
      if (items.list() && !exact_scalar(o_)) held_ = PyRef::borrow(o_);
    }
    PyObject* get() const { return o_; }

   private:
    PyObject* o_;
    PyRef held_;
  };

 private:
  PyObject* seq_;
  bool list_;
};

// Strong references to the entries of the dicts a walk is reading,
// innermost last. A walk reads the entries whose values are exact scalars
// in place (they run no user code, so the dict cannot change meanwhile);
// from the first other value on, it holds the entries left before reading
// any, since reading that value may run user code that changes the dict.
class HeldEntries {
 public:
  // The entries of one dict held from one entry on, until this is gone.
  class Rest {
   public:
    explicit Rest(HeldEntries& held) : refs_(held.refs_), base_(refs_.size()), end_(base_) {
      // Room for a few nested dicts' entries at once, rather than growing from one.
      if (refs_.capacity() == 0) refs_.reserve(32);
    }
    Rest(const Rest&) = delete;
    Rest& operator=(const Rest&) = delete;
    ~Rest() { refs_.resize(base_); }

    // Holds (k, v), met at `pos` in `dict`, and each entry after it that
    // `admit(k, v)` lets through; false at the first it refuses.
    template <class Admit>
    bool hold(PyObject* dict, Py_ssize_t pos, PyObject* k, PyObject* v, Admit&& admit) {
      do {
        refs_.push_back(PyRef::borrow(k));
        refs_.push_back(PyRef::borrow(v));
        end_ = refs_.size();
        if (!PyDict_Next(dict, &pos, &k, &v)) return true;
      } while (admit(k, v));
      return false;
    }

    size_t size() const { return (end_ - base_) / 2; }
    PyObject* key(size_t i) const { return refs_[base_ + 2 * i].get(); }
    PyObject* value(size_t i) const { return refs_[base_ + 2 * i + 1].get(); }

   private:
    std::vector<PyRef>& refs_;
    size_t base_;
    size_t end_;
  };

 private:
  std::vector<PyRef> refs_;
};

}  // namespace pymod
