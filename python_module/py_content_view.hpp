// PyContentView: a Python object read in place with buffered content's rules.
//
// An internally tagged union reads its variant from buffered content, whose
// rules are strict (a boolean must be a boolean, ...). Buffering a whole
// message dict only to read it once costs a copy of every key and text, so
// the union's Python source shows the map through this view instead: for
// None, bools and exact ints, floats, strs, dicts, lists and tuples it does
// what a ContentSource would do with the content PySource::buffer() builds
// from the object, succeeding and failing alike. Any other object fails
// here; bufferable() tells beforehand whether the view applies at all.
//
// Requires: the interpreter lock is held; the object outlives the view.
#pragma once

#include <string_view>

#include "lib/record/source.hpp"
#include "python_module/py_source.hpp"
#include "python_module/python.hpp"

namespace pymod {

class PyContentView final : public record::Source {
 public:
  // `skip`: a key left out of the object's entries when it is a dict (the
  // tag of the union whose body this is); empty for none.
  PyContentView(PyObject* obj, int depth, ReadBudget& budget, std::string_view skip = {})
      : obj_(obj), depth_(depth), budget_(budget), skip_(skip) {}

  record::Status read_any(record::Visitor& v) override;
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
  bool lenient() const override { return false; }

  // Whether the object holds only what this view reads in place, and would
  // buffer without failing: then reading through the view gives exactly
  // what reading its buffered content gives, without running user code.
  bool bufferable() const;

  PyObject* object() const { return obj_; }
  int depth() const { return depth_; }
  ReadBudget& budget() const { return budget_; }

 private:
  PyObject* obj_;
  int depth_;
  ReadBudget& budget_;
  std::string_view skip_;
};

}  // namespace pymod
