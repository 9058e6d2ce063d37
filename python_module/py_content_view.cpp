#include "python_module/py_content_view.hpp"

#include <utility>
#include <vector>

#include "python_module/py_ref.hpp"

namespace pymod {
namespace {

using record::Expected;
using record::fail;
using record::Message;
using record::ok;
using record::Result;
using record::Status;
using record::Unexpected;

// How the buffered content of an object would be seen.
enum class Simple { kNone, kBool, kI64, kU64, kF64, kStr, kMap, kSeq, kOther };

struct Seen {
  Simple kind = Simple::kOther;
  int64_t i = 0;
  uint64_t u = 0;
};

// Only exact types (and str subclasses, which buffer as text) are seen in
// place; an int beyond 64 bits fails to buffer, so it is left to buffering.
Seen see(PyObject* o) {
  Seen s;
  PyTypeObject* type = Py_TYPE(o);
  if (o == Py_None) {
    s.kind = Simple::kNone;
  } else if (o == Py_True || o == Py_False) {
    s.kind = Simple::kBool;
  } else if (type == &PyLong_Type) {
    int overflow = 0;
    s.i = PyLong_AsLongLongAndOverflow(o, &overflow);
    if (overflow == 0) {
      s.kind = Simple::kI64;
    } else if (overflow > 0) {
      s.u = PyLong_AsUnsignedLongLong(o);
      if (s.u == static_cast<uint64_t>(-1) && PyErr_Occurred()) {
        PyErr_Clear();
      } else {
        s.kind = Simple::kU64;
      }
    }
  } else if (type == &PyFloat_Type) {
    s.kind = Simple::kF64;
  } else if (PyUnicode_Check(o)) {
    s.kind = Simple::kStr;
  } else if (type == &PyDict_Type) {
    s.kind = Simple::kMap;
  } else if (type == &PyList_Type || type == &PyTuple_Type) {
    s.kind = Simple::kSeq;
  }
  return s;
}

// The invalid-type failure buffered content gives for a seen object.
Status mismatch(PyObject* o, const Seen& s, Expected expected) {
  Unexpected unexpected = Unexpected::text("map");
  switch (s.kind) {
    case Simple::kNone:
      unexpected = Unexpected::text("unit value");
      break;
    case Simple::kBool:
      unexpected = Unexpected::boolean(o == Py_True);
      break;
    case Simple::kI64:
      unexpected = Unexpected::i64(s.i);
      break;
    case Simple::kU64:
      unexpected = Unexpected::u64(s.u);
      break;
    case Simple::kF64:
      unexpected = Unexpected::f64(PyFloat_AsDouble(o));
      break;
    case Simple::kStr:
      unexpected = Unexpected::text("string");
      break;
    case Simple::kSeq:
      unexpected = Unexpected::text("sequence");
      break;
    case Simple::kMap:
    case Simple::kOther:
      break;
  }
  return fail(Message::invalid_type(std::move(unexpected), expected));
}

Result<std::string_view> text_of(PyObject* str, ReadBudget& budget) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(str, &size);
  if (!data) return base::err(python_failure().error());
  QUORUM_CHECK(budget.take_bytes(static_cast<size_t>(size)));
  return std::string_view(data, static_cast<size_t>(size));
}

// Objects this view does not read in place fail, so that the caller's
// buffering path reads them (bufferable() excludes them beforehand).
Status not_in_place() { return fail("not readable in place"); }

using Entries = std::vector<std::pair<PyRef, PyRef>>;

class ViewMapAccess final : public record::MapAccess {
 public:
  ViewMapAccess(Entries entries, const PyContentView& parent)
      : entries_(std::move(entries)), parent_(parent) {}
  size_t size() const override { return entries_.size(); }
  Result<bool> next(base::FunctionRef<Status(const record::Key&, record::Source&)> entry) override {
    if (i_ >= entries_.size()) return false;
    const auto& [k, v] = entries_[i_++];
    QUORUM_TRY(std::string_view text, text_of(k.get(), parent_.budget()));
    if (parent_.depth() + 1 > kMaxNesting) return base::err(too_deep().error());
    QUORUM_CHECK(parent_.budget().take_value());
    PyContentView value(v.get(), parent_.depth() + 1, parent_.budget());
    QUORUM_CHECK(entry(record::Key{record::Key::Kind::kStr, text, 0}, value));
    return true;
  }

 private:
  Entries entries_;
  const PyContentView& parent_;
  size_t i_ = 0;
};

class ViewSeqAccess final : public record::SeqAccess {
 public:
  ViewSeqAccess(PyObject* seq, size_t size, const PyContentView& parent)
      : seq_(seq), size_(size), parent_(parent) {}
  size_t size() const override { return size_; }
  Result<bool> next(base::FunctionRef<Status(record::Source&)> item) override {
    if (i_ >= size_) return false;
    PyRef o = PyRef::steal(PySequence_GetItem(seq_, static_cast<Py_ssize_t>(i_++)));
    if (!o) return base::err(python_failure().error());
    if (parent_.depth() + 1 > kMaxNesting) return base::err(too_deep().error());
    QUORUM_CHECK(parent_.budget().take_value());
    PyContentView value(o.get(), parent_.depth() + 1, parent_.budget());
    QUORUM_CHECK(item(value));
    return true;
  }

 private:
  PyObject* seq_;
  size_t size_;
  const PyContentView& parent_;
  size_t i_ = 0;
};

// The entries of an exact dict, held strongly, but `skip`; a key that is
// not a str fails as buffering would.
Result<Entries> dict_entries(PyObject* dict, std::string_view skip) {
  Entries entries;
  entries.reserve(static_cast<size_t>(PyDict_Size(dict)));
  Py_ssize_t pos = 0;
  PyObject *k = nullptr, *v = nullptr;
  while (PyDict_Next(dict, &pos, &k, &v)) {
    if (!PyUnicode_Check(k)) return fail("dict keys must have type str");
    if (!skip.empty()) {
      Py_ssize_t size = 0;
      const char* data = PyUnicode_AsUTF8AndSize(k, &size);
      if (!data) return base::err(python_failure().error());
      if (std::string_view(data, static_cast<size_t>(size)) == skip) continue;
    }
    entries.emplace_back(PyRef::borrow(k), PyRef::borrow(v));
  }
  return entries;
}

// Whether buffering `o` at `depth` would succeed without running user code:
// only the kinds this view reads in place, within the depth limit and the
// `values` left of the read's budget, texts that encode as UTF-8, ints
// within 64 bits and str keys.
bool bufferable_at(PyObject* o, int depth, std::string_view skip, uint64_t& values) {
  if (depth > kMaxNesting || values == 0) return false;
  --values;
  const Seen s = see(o);
  switch (s.kind) {
    case Simple::kNone:
    case Simple::kBool:
    case Simple::kI64:
    case Simple::kU64:
    case Simple::kF64:
      return true;
    case Simple::kStr:
      if (PyUnicode_AsUTF8AndSize(o, nullptr)) return true;
      PyErr_Clear();
      return false;
    case Simple::kMap: {
      Py_ssize_t pos = 0;
      PyObject *k = nullptr, *v = nullptr;
      while (PyDict_Next(o, &pos, &k, &v)) {
        if (Py_TYPE(k) != &PyUnicode_Type) return false;
        Py_ssize_t size = 0;
        const char* data = PyUnicode_AsUTF8AndSize(k, &size);
        if (!data) {
          PyErr_Clear();
          return false;
        }
        if (!skip.empty() && std::string_view(data, static_cast<size_t>(size)) == skip) continue;
        if (!bufferable_at(v, depth + 1, {}, values)) return false;
      }
      return true;
    }
    case Simple::kSeq: {
      const bool list = PyList_Check(o);
      const Py_ssize_t n = list ? PyList_Size(o) : PyTuple_Size(o);
      for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* item = list ? PyList_GetItem(o, i) : PyTuple_GetItem(o, i);
        if (!bufferable_at(item, depth + 1, {}, values)) {
          return false;
        }
      }
      return true;
    }
    case Simple::kOther:
      break;
  }
  return false;
}

}  // namespace

bool PyContentView::bufferable() const {
  uint64_t values = budget_.values;
  return bufferable_at(obj_, depth_, skip_, values);
}

Status PyContentView::read_any(record::Visitor& v) {
  if (depth_ > kMaxNesting) return too_deep();
  const Seen s = see(obj_);
  switch (s.kind) {
    case Simple::kNone:
      return v.visit_none();
    case Simple::kBool:
      return v.visit_bool(obj_ == Py_True);
    case Simple::kI64:
      return v.visit_i64(s.i);
    case Simple::kU64:
      return v.visit_u64(s.u);
    case Simple::kF64:
      return v.visit_f64(PyFloat_AsDouble(obj_));
    case Simple::kStr: {
      QUORUM_TRY(std::string_view text, text_of(obj_, budget_));
      return v.visit_str(text);
    }
    case Simple::kMap: {
      QUORUM_TRY(Entries entries, dict_entries(obj_, skip_));
      ViewMapAccess map(std::move(entries), *this);
      return v.visit_map(map);
    }
    case Simple::kSeq: {
      const Py_ssize_t n = PyList_Check(obj_) ? PyList_Size(obj_) : PyTuple_Size(obj_);
      ViewSeqAccess seq(obj_, static_cast<size_t>(n), *this);
      return v.visit_seq(seq);
    }
    case Simple::kOther:
      break;
  }
  return not_in_place();
}

Result<bool> PyContentView::read_bool() {
  const Seen s = see(obj_);
  if (s.kind == Simple::kBool) return obj_ == Py_True;
  return base::err(mismatch(obj_, s, "a boolean").error());
}

Result<__int128> PyContentView::read_integer(std::string_view expected) {
  const Seen s = see(obj_);
  if (s.kind == Simple::kI64) return static_cast<__int128>(s.i);
  if (s.kind == Simple::kU64) return static_cast<__int128>(s.u);
  return base::err(mismatch(obj_, s, expected).error());
}

Result<double> PyContentView::read_f64() {
  const Seen s = see(obj_);
  if (s.kind == Simple::kF64) return PyFloat_AsDouble(obj_);
  if (s.kind == Simple::kI64) return static_cast<double>(s.i);
  if (s.kind == Simple::kU64) return static_cast<double>(s.u);
  return base::err(mismatch(obj_, s, "f64").error());
}

Result<std::string> PyContentView::read_string() {
  const Seen s = see(obj_);
  if (s.kind == Simple::kStr) {
    QUORUM_TRY(std::string_view text, text_of(obj_, budget_));
    return std::string(text);
  }
  return base::err(mismatch(obj_, s, "a string").error());
}

Status PyContentView::read_enum(
    Expected expected,
    base::FunctionRef<Status(const record::Key&, record::Source* payload)> variant) {
  const Seen s = see(obj_);
  if (s.kind == Simple::kStr) {
    QUORUM_TRY(std::string_view text, text_of(obj_, budget_));
    return variant(record::Key{record::Key::Kind::kStr, text, 0}, nullptr);
  }
  if (s.kind == Simple::kMap) {
    QUORUM_TRY(Entries entries, dict_entries(obj_, {}));
    if (entries.size() != 1) {
      return fail(Message::invalid_value(Unexpected::text("map"), "map with a single key"));
    }
    QUORUM_TRY(std::string_view text, text_of(entries[0].first.get(), budget_));
    if (depth_ + 1 > kMaxNesting) return too_deep();
    QUORUM_CHECK(budget_.take_value());
    PyContentView payload(entries[0].second.get(), depth_ + 1, budget_);
    return variant(record::Key{record::Key::Kind::kStr, text, 0}, &payload);
  }
  // A u64 beyond the signed range would name a variant by position.
  if (s.kind == Simple::kU64) return not_in_place();
  return mismatch(obj_, s, expected);
}

Result<record::Content> PyContentView::buffer() {
  PySource source(obj_, depth_, &budget_);
  return source.buffer();
}

}  // namespace pymod
