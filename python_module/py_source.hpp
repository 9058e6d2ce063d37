// PySource: a Python object read in place as a record::Source.
//
// The Python rules: a record or map from a dict, a dataclass instance or any
// other mapping (keys must be str); a list from a list, tuple, other sequence
// (a str among them) or set; a boolean from any object's truth value; an
// integer from any object with __index__; a float from any object
// convertible to float; a text or identifier from a str only. read_any hands
// an int beyond 64 bits to visit_i128/visit_u128 when it fits 128 bits and
// fails with the interpreter's OverflowError text otherwise. A failing Python call becomes
// a reading failure "TypeName: message" and leaves no exception set.
//
// Hostile input: nesting deeper than kMaxNesting (cycles included) fails with
// a reading failure instead of exhausting the stack.
//
// Requires: the interpreter lock is held; `obj` is kept alive by the caller
// for the source's lifetime.
#pragma once

#include "lib/record/source.hpp"
#include "python_module/python.hpp"

namespace pymod {

// Deep enough for any real record, far below what exhausts a thread's stack.
inline constexpr int kMaxNesting = 128;

class PySource final : public record::Source {
 public:
  PySource(PyObject* obj, int depth) : obj_(obj), depth_(depth) {}
  explicit PySource(PyObject* obj) : PySource(obj, 0) {}

  record::Status read_any(record::Visitor& v) override;
  record::Status read_seq(record::Visitor& v) override;
  record::Status read_identifier(record::Visitor& v) override;
  bool is_none() override { return obj_ == Py_None; }
  record::Result<bool> read_bool() override;
  record::Result<__int128> read_integer(std::string_view expected) override;
  record::Result<double> read_f64() override;
  record::Result<std::string> read_string() override;
  record::Status read_enum(
      record::Expected expected,
      base::FunctionRef<record::Status(const record::Key&, record::Source* payload)> variant)
      override;
  record::Result<record::Content> buffer() override;
  bool lenient() const override { return true; }

 private:
  PyObject* obj_;
  int depth_;
};

// Reads a T from a Python object with the Python rules.
template <class T>
record::Result<T> from_py(PyObject* obj);

}  // namespace pymod

#include "lib/record/record.hpp"

namespace pymod {
template <class T>
record::Result<T> from_py(PyObject* obj) {
  PySource source(obj);
  return record::Traits<T>::read(source);
}
}  // namespace pymod
