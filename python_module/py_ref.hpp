// PyRef: the one owner of Python references in this module.
//
// A PyRef owns one strong reference (or none). Construct with steal() for a
// new reference returned by the C API, borrow() to take an extra reference to
// a borrowed one; release() hands the reference to the caller. No bare
// Py_DECREF outside this type.
#pragma once

#include <utility>

#include "python_module/python.hpp"

namespace pymod {

class PyRef {
 public:
  PyRef() = default;
  static PyRef steal(PyObject* o) { return PyRef(o); }
  static PyRef borrow(PyObject* o) {
    Py_XINCREF(o);
    return PyRef(o);
  }
  PyRef(const PyRef&) = delete;
  PyRef& operator=(const PyRef&) = delete;
  PyRef(PyRef&& other) noexcept : o_(std::exchange(other.o_, nullptr)) {}
  PyRef& operator=(PyRef&& other) noexcept {
    if (this != &other) {
      reset();
      o_ = std::exchange(other.o_, nullptr);
    }
    return *this;
  }
  ~PyRef() { reset(); }

  PyObject* get() const { return o_; }
  explicit operator bool() const { return o_ != nullptr; }
  PyObject* release() { return std::exchange(o_, nullptr); }
  void reset() {
    PyObject* o = std::exchange(o_, nullptr);
    Py_XDECREF(o);
  }

 private:
  explicit PyRef(PyObject* o) : o_(o) {}
  PyObject* o_ = nullptr;
};

}  // namespace pymod
