// Reading a JSON-like Python object straight into a builder: the direct
// reader behind free JSON values, the documents handed to the JMESPath and
// Starlark engines, and compact JSON text.
//
// Exact built-in types are recognised by type pointer and read in place
// (dicts walked with PyDict_Next, lists and tuples by index); every other
// object goes through PySource's general rules with a visitor that hands its
// parts back to this reader. The values built are those of the free JSON
// value read through PySource: None null, bool, non-negative ints as u64 and
// negative ones as i64, non-finite floats as null, str, lists, tuples, sets
// and sequences as arrays, bytes as the array of their byte values (as a
// bytearray), dicts, mappings and dataclasses as objects (str keys only); an
// int beyond 64 bits or any other object fails with the same text. Keys of a dict are known
// distinct, so builders append them without a search; other mappings say they may repeat one.
//
// A Builder takes the events null(), boolean(b), i64(i), u64(u), f64(d),
// string(s), begin_seq(size_hint), end_seq(), begin_map(size_hint, distinct),
// key(k), end_map(); a record::ContainerStack does. A builder that writes as
// it goes (kStreams = true) cannot collapse repeated keys, so a map that may
// repeat one is built as a json::Value first and handed over whole with
// json_value(v).
//
// Bounds: nesting kMaxNesting, and the budget of the read (values and bytes).
//
// Requires: the interpreter lock is held.
#pragma once

#include <cmath>
#include <cstdint>

#include "lib/json/write.hpp"
#include "lib/record/record.hpp"
#include "lib/record/tree_builder.hpp"
#include "python_module/exact_walk.hpp"
#include "python_module/py_source.hpp"

namespace pymod {

template <class B>
concept StreamingBuilder = B::kStreams;

template <class B>
class GenericReader {
 public:
  GenericReader(B& builder, ReadBudget& budget) : b_(builder), budget_(budget) {}

  // Reads one value at `depth`; its own node is already counted.
  record::Status read(PyObject* o, int depth);

  class Visitor;

 private:
  template <class>
  friend class GenericReader;

  record::Status read_str(PyObject* o) {
    std::string_view text;
    if (!utf8_text(o, text)) return python_failure();
    QUORUM_CHECK(budget_.take_bytes(text.size()));
    budget_.note_text(o, text);
    b_.string(text);
    return record::ok();
  }
  size_t hint(Py_ssize_t n) const {
    const auto size = static_cast<uint64_t>(n);
    return static_cast<size_t>(size < budget_.values ? size : budget_.values);
  }
  record::Status read_key(PyObject* key) {
    if (!PyUnicode_Check(key)) return record::fail("dict keys must have type str");
    std::string_view text;
    if (!utf8_text(key, text)) return python_failure();
    QUORUM_CHECK(budget_.take_entry(text.size()));
    b_.key(text);
    return record::ok();
  }
  record::Status read_dict(PyObject* o, int depth);
  // The entries from (k, v) on, held strongly while they are read.
  record::Status read_dict_rest(PyObject* o, Py_ssize_t pos, PyObject* k, PyObject* v, int depth);
  record::Status read_seq(PyObject* o, int depth);

  B& b_;
  ReadBudget& budget_;
  HeldEntries held_;
};

// Forwards what PySource's general rules find back into the reader.
template <class B>
class GenericReader<B>::Visitor final : public record::Visitor {
 public:
  explicit Visitor(GenericReader& r) : r_(r) {}
  record::Expected expecting() const override { return "any valid JSON value"; }
  bool takes_bytes() const override { return false; }
  record::Status visit_none() override {
    r_.b_.null();
    return record::ok();
  }
  record::Status visit_bool(bool v) override {
    r_.b_.boolean(v);
    return record::ok();
  }
  record::Status visit_i64(int64_t v) override {
    if (v >= 0) {
      r_.b_.u64(static_cast<uint64_t>(v));
    } else {
      r_.b_.i64(v);
    }
    return record::ok();
  }
  record::Status visit_u64(uint64_t v) override {
    r_.b_.u64(v);
    return record::ok();
  }
  record::Status visit_f64(double v) override {
    if (std::isfinite(v)) {
      r_.b_.f64(v);
    } else {
      r_.b_.null();
    }
    return record::ok();
  }
  record::Status visit_str(std::string_view v) override {
    r_.b_.string(v);
    return record::ok();
  }
  record::Status visit_seq(record::SeqAccess& seq) override {
    r_.b_.begin_seq(record::reserve_hint(seq.size()));
    for (;;) {
      QUORUM_TRY(bool more, seq.next([&](record::Source& item) {
        auto& py = static_cast<PySource&>(item);
        return r_.read(py.object(), py.depth());
      }));
      if (!more) break;
    }
    r_.b_.end_seq();
    return record::ok();
  }
  record::Status visit_map(record::MapAccess& map) override {
    if constexpr (StreamingBuilder<B>) {
      // Repeated keys are collapsed before anything is written.
      record::ContainerStack<record::JsonTree> tree;
      GenericReader<record::ContainerStack<record::JsonTree>> inner(tree, r_.budget_);
      typename GenericReader<record::ContainerStack<record::JsonTree>>::Visitor v(inner);
      QUORUM_CHECK(v.visit_map(map));
      r_.b_.json_value(tree.take());
      return record::ok();
    } else {
      r_.b_.begin_map(map.size(), false);
      for (;;) {
        QUORUM_TRY(bool more, map.next([&](const record::Key& key, record::Source& value) {
          r_.b_.key(key.text);
          auto& py = static_cast<PySource&>(value);
          return r_.read(py.object(), py.depth());
        }));
        if (!more) break;
      }
      r_.b_.end_map();
      return record::ok();
    }
  }

 private:
  GenericReader& r_;
};

template <class B>
record::Status GenericReader<B>::read(PyObject* o, int depth) {
  if (depth > kMaxNesting) return too_deep();
  switch (exact_kind(o)) {
    case Exact::kStr:
      return read_str(o);
    case Exact::kDict:
      return read_dict(o, depth);
    case Exact::kInt: {
      const IntFit fit = int_fit(o);
      if (fit.kind == IntFit::kWide) break;
      if (fit.kind == IntFit::kU64) {
        b_.u64(fit.u);
      } else if (fit.i >= 0) {
        b_.u64(static_cast<uint64_t>(fit.i));
      } else {
        b_.i64(fit.i);
      }
      return record::ok();
    }
    case Exact::kSeq:
      return read_seq(o, depth);
    case Exact::kFloat: {
      const double d = PyFloat_AsDouble(o);
      if (std::isfinite(d)) {
        b_.f64(d);
      } else {
        b_.null();
      }
      return record::ok();
    }
    case Exact::kNone:
      b_.null();
      return record::ok();
    case Exact::kBool:
      b_.boolean(o == Py_True);
      return record::ok();
    case Exact::kOther:
      break;
  }
  // Everything else, an int beyond 64 bits among it, by the general rules.
  PySource general(o, depth, &budget_);
  Visitor v(*this);
  return general.read_any(v);
}

template <class B>
record::Status GenericReader<B>::read_dict(PyObject* o, int depth) {
  b_.begin_map(static_cast<size_t>(PyDict_Size(o)), true);
  Py_ssize_t pos = 0;
  PyObject *k = nullptr, *v = nullptr;
  while (PyDict_Next(o, &pos, &k, &v)) {
    if (!exact_scalar(v)) return read_dict_rest(o, pos, k, v, depth);
    QUORUM_CHECK(read_key(k));
    QUORUM_CHECK(read(v, depth + 1));
  }
  b_.end_map();
  return record::ok();
}

template <class B>
record::Status GenericReader<B>::read_dict_rest(PyObject* o, Py_ssize_t pos, PyObject* k,
                                                PyObject* v, int depth) {
  HeldEntries::Rest rest(held_);
  rest.hold(o, pos, k, v, [](PyObject*, PyObject*) { return true; });
  for (size_t i = 0; i < rest.size(); ++i) {
    QUORUM_CHECK(read_key(rest.key(i)));
    QUORUM_CHECK(read(rest.value(i), depth + 1));
  }
  b_.end_map();
  return record::ok();
}

template <class B>
record::Status GenericReader<B>::read_seq(PyObject* o, int depth) {
  const ExactItems items(o);
  const Py_ssize_t n = items.size();
  b_.begin_seq(hint(n));
  for (Py_ssize_t i = 0; i < n; ++i) {
    if (!items.still_has(i)) return python_failure();
    QUORUM_CHECK(budget_.take_value());
    const ExactItems::Item item(items, i);
    QUORUM_CHECK(read(item.get(), depth + 1));
  }
  b_.end_seq();
  return record::ok();
}

// Reads `o` (the whole value of a read, or a part of one with `budget`) into `builder`.
template <class B>
record::Status read_generic(PyObject* o, int depth, ReadBudget& budget, B& builder) {
  GenericReader<B> reader(builder, budget);
  return reader.read(o, depth);
}

// Appends compact JSON as the reader finds the value (the bytes of
// lib/json/write.hpp), to a caller's buffer, which holds exactly the text
// once the builder is destroyed.
class JsonTextBuilder {
 public:
  static constexpr bool kStreams = true;
  explicit JsonTextBuilder(std::string& out) : out_(out) {}

  void null() { out_.null(); }
  void boolean(bool v) { out_.boolean(v); }
  void i64(int64_t v) { out_.i64(v); }
  void u64(uint64_t v) { out_.u64(v); }
  void f64(double v) { out_.f64(v); }
  void string(std::string_view v) { out_.string(v); }
  void begin_seq(size_t) { out_.begin_seq(); }
  void end_seq() { out_.end_seq(); }
  void begin_map(size_t, bool) { out_.begin_map(); }
  void key(std::string_view k) { out_.key(k); }
  void end_map() { out_.end_map(); }
  void json_value(const json::Value& v) { out_.value(v); }

 private:
  json::EventWriter out_;
};

// The free JSON value of a Python object (the rules above).
record::Result<json::Value> json_from_py(PyObject* o, int depth, ReadBudget& budget);

// Appends the compact JSON text of a Python object's free JSON value.
record::Status compact_json_from_py(PyObject* o, std::string& out);

}  // namespace pymod
