// PyContentView: a Python object read in place with buffered content's rules.
//
// Untagged and internally tagged unions read their value with the strict
// rules of buffered content (a boolean must be a boolean, ...). Buffering a
// whole definition or message only to read it once, or once per
// alternative, costs a copy of every key and text; instead survey() checks
// the object once, and the union reads it through this view: for None,
// bools, exact ints within 64 bits, floats, strs, dicts with str keys, lists
// and tuples it does what a ContentSource would do with the content
// PySource::buffer() builds from the object, succeeding and failing alike,
// any number of times over.
//
// Invariants:
//  1. A view is only made over an object that survey() found kViewable, at
//     the same depth and with the same left-out key; everything below it is
//     then of the kinds above, within the depth limit, and already charged
//     to the read's budget, so the view charges nothing.
//  2. Reading through a view runs no user code and makes no Python object,
//     so nothing the survey saw can change while the view is read: the view
//     walks dicts and lists by borrowed references.
//
// Requires: the interpreter lock is held; the object outlives the view.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/record/source.hpp"
#include "python_module/py_source.hpp"
#include "python_module/python.hpp"

namespace pymod {

// How an object would fare in PySource::buffer(), told without buffering it.
enum class Survey : uint8_t {
  // Buffering would succeed without running user code, and a view reads the
  // object as its buffered content reads.
  kViewable,
  // As kViewable, but for integers beyond 64 bits, which buffered content
  // cannot hold.
  kWide,
  // Anything else: left to buffering, which reports it in its own order.
  kOther,
};

// Surveys `obj` at `depth`, without its entry `skip` when it is a dict
// (empty: none). kViewable takes from `budget` what buffering would take
// (values and bytes of text); otherwise `budget` is left unchanged.
Survey survey(PyObject* obj, int depth, std::string_view skip, ReadBudget& budget);

class PyContentView final : public record::StrictSource {
 public:
  // `skip`: a key left out of the object's entries when it is a dict (the
  // tag of the union whose body this is); empty for none. Requires: the
  // survey of (obj, depth, skip) found kViewable.
  PyContentView(PyObject* obj, int depth, std::string_view skip = {})
      : obj_(obj), depth_(depth), skip_(skip) {}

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
  std::optional<record::Status> read_tagged(
      std::string_view tag,
      base::FunctionRef<record::Status(record::Source& tag_value, record::Source& body)> read)
      override;
  record::Probe probe(std::string_view name,
                      base::FunctionRef<bool(record::Source&)> accept) override;
  record::Kinds kinds() override;

 private:
  PyObject* obj_;
  int depth_;
  std::string_view skip_;
};

}  // namespace pymod
