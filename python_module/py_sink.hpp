// PySink: builds new Python objects from a record writer's events.
//
// Records become dicts, sequences lists, texts str, integers int, floats
// float. A failed allocation keeps the first Python exception; later events
// are ignored and finish() returns nullptr with that exception set.
//
// Requires: the interpreter lock is held.
#pragma once

#include <vector>

#include "lib/record/record.hpp"
#include "lib/record/sink.hpp"
#include "python_module/py_ref.hpp"

namespace pymod {

class PySink final : public record::Sink {
 public:
  void null() override;
  void boolean(bool v) override;
  void i64(int64_t v) override;
  void u64(uint64_t v) override;
  void f64(double v) override;
  void string(std::string_view v) override;
  void begin_seq(size_t size_hint) override;
  void end_seq() override;
  void begin_map(size_t size_hint) override;
  void key(std::string_view k) override;
  void end_map() override;

  // The finished object (new reference), or nullptr with an exception set.
  PyObject* finish();

 private:
  void put(PyObject* steal);
  struct Open {
    PyRef container;
    PyRef pending_key;
    bool is_list;
  };
  std::vector<Open> stack_;
  PyRef result_;
  bool failed_ = false;
};

// Writes a record as new Python objects; nullptr with an exception set on failure.
template <class T>
PyObject* to_py(const T& value) {
  PySink sink;
  record::Traits<T>::write(value, sink);
  return sink.finish();
}

}  // namespace pymod
