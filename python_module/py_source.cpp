#include "python_module/py_source.hpp"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/base/interrupt.hpp"
#include "lib/record/content_source.hpp"
#include "python_module/errors.hpp"
#include "python_module/exact_walk.hpp"
#include "python_module/interrupts.hpp"
#include "python_module/py_content_view.hpp"
#include "python_module/py_ref.hpp"
#include "python_module/static_names.hpp"
#include "python_module/type_shapes.hpp"

namespace pymod {

using record::Expected;
using record::fail;
using record::Message;
using record::ok;
using record::Result;
using record::Status;
using record::Unexpected;

Status python_failure() {
  // Not an Exception subclass: left set, to reach the caller unchanged.
  if (PyErr_Occurred() && !PyErr_ExceptionMatches(PyExc_Exception)) {
    return fail(Message::pending());
  }
  std::string text = take_exception_text();
  if (PyErr_Occurred()) return fail(Message::pending());
  return fail(std::move(text));
}

IntFit int_fit_beyond(PyObject* o, int overflow) {
  IntFit fit{IntFit::kWide, overflow};
  if (overflow > 0) {
    fit.u = PyLong_AsUnsignedLongLong(o);
    if (fit.u == static_cast<uint64_t>(-1) && PyErr_Occurred()) {
      PyErr_Clear();
    } else {
      fit.kind = IntFit::kU64;
    }
  }
  return fit;
}

Status too_deep() {
  return fail("recursion limit exceeded: value nested deeper than " + std::to_string(kMaxNesting) +
              " levels");
}

Status ReadBudget::too_many_values() {
  return fail("value too large: more than " + std::to_string(kMaxReadValues) + " values");
}

Status ReadBudget::too_many_bytes() {
  return fail("value too large: more than " + std::to_string(kMaxReadBytes) + " bytes of text");
}

Status ReadBudget::polled() {
  mark_next_poll();
  if (quiet) return interrupt_noted_quietly() ? fail(Message::pending()) : ok();
  // The interrupt's exception is set aside for the call's frame to raise.
  if (base::interrupt::poll()) return fail(Message::pending());
  return ok();
}

bool ReadBudget::new_key_text(PyObject* key, std::string_view& text) const {
  if (!static_name_text(key, text)) {
    if (!utf8_text(key, text)) return false;
    // A field name's own text, so that the record walk finds its field by
    // pointer each time the memo gives the key again.
    if (keys) text = static_name_storage(text);
  }
  if (keys) keys->note(key, text);
  return true;
}

bool ReadBudget::polled_quietly() {
  mark_next_poll();
  return !interrupt_noted_quietly();
}

namespace {

// The range of the integer type that read_integer() names: "u8" to "u64",
// "i8" to "i64"; absent for any other name.
std::optional<std::pair<__int128, __int128>> integer_range(std::string_view name) {
  if (name.size() < 2 || (name[0] != 'u' && name[0] != 'i')) return std::nullopt;
  const std::string_view bits = name.substr(1);
  int width = 0;
  if (bits == "8") width = 8;
  if (bits == "16") width = 16;
  if (bits == "32") width = 32;
  if (bits == "64") width = 64;
  if (width == 0) return std::nullopt;
  const __int128 one = 1;
  if (name[0] == 'u') return std::pair<__int128, __int128>(0, (one << width) - 1);
  return std::pair<__int128, __int128>(-(one << (width - 1)), (one << (width - 1)) - 1);
}

std::string_view utf8_view(PyObject* str, Status& st) {
  std::string_view text;
  if (!utf8_text(str, text)) st = python_failure();
  return text;
}

// PyUnicode_Check with the exact type recognised without a call.
bool is_str(PyObject* o) { return Py_TYPE(o) == &PyUnicode_Type || PyUnicode_Check(o); }

// How a Python object is seen by read_any.
enum class Shape {
  kNone,
  kBool,
  kInt,
  kFloat,
  kStr,
  kBytes,
  kDict,
  kDataclass,
  kMapping,
  kSeq,
  kSet,
  kOther
};

// A module as its import would return it; once imported, it is taken from
// sys.modules without running the import machinery for each object read.
// Requires: `name` is a literal.
PyRef imported(const char* name) {
  PyObject* key = static_name(name);
  if (!key) return PyRef();
  PyRef module = PyRef::steal(PyImport_GetModule(key));
  if (module || PyErr_Occurred()) return module;
  return PyRef::steal(PyImport_ImportModule(name));
}

// The shape of an object that is none of the exact built-in types or their
// subclasses: a dataclass, another mapping, a set, another sequence or
// anything else. Returns kOther with an exception set when a check itself
// fails.
Shape shape_by_protocol(PyObject* o, bool& failed) {
  // Looked up rather than asked with hasattr(), which would swallow a
  // KeyboardInterrupt raised by a metaclass; an ordinary failure reads as
  // absent, as hasattr() has it.
  PyObject* fields_name = static_name("__dataclass_fields__");
  if (!fields_name) {
    failed = true;
    return Shape::kOther;
  }
  PyRef fields =
      PyRef::steal(PyObject_GetAttr(reinterpret_cast<PyObject*>(Py_TYPE(o)), fields_name));
  if (fields) return Shape::kDataclass;
  if (!clear_ordinary_error()) {
    failed = true;
    return Shape::kOther;
  }
  PyRef abc = imported("collections.abc");
  if (!abc) {
    failed = true;
    return Shape::kOther;
  }
  PyRef mapping = PyRef::steal(PyObject_GetAttrString(abc.get(), "Mapping"));
  if (!mapping) {
    failed = true;
    return Shape::kOther;
  }
  int is_mapping = PyObject_IsInstance(o, mapping.get());
  if (is_mapping < 0) {
    failed = true;
    return Shape::kOther;
  }
  if (is_mapping) return Shape::kMapping;
  if (PyAnySet_Check(o)) return Shape::kSet;
  if (PySequence_Check(o)) return Shape::kSeq;
  return Shape::kOther;
}

// The interpreter's own attribute lookup of classes.
getattrofunc type_getattro() {
  static const auto f =
      reinterpret_cast<getattrofunc>(PyType_GetSlot(&PyType_Type, Py_tp_getattro));
  return f;
}

// Whether `type`'s instances report it as their __class__: no class on its
// MRO below object defines __class__, and attributes are looked up the
// plain way. isinstance() asks an instance for its __class__, so only then
// does an instance's shape follow from its type. Any failure answers false.
bool class_is_honest(PyTypeObject* type) {
  if (reinterpret_cast<getattrofunc>(PyType_GetSlot(type, Py_tp_getattro)) !=
      PyObject_GenericGetAttr) {
    return false;
  }
  PyObject* mro_name = static_name("__mro__");
  PyObject* dict_name = static_name("__dict__");
  PyObject* class_name = static_name("__class__");
  if (!mro_name || !dict_name || !class_name) return false;
  PyRef mro = PyRef::steal(type_getattro()(reinterpret_cast<PyObject*>(type), mro_name));
  if (!mro || !PyTuple_Check(mro.get())) return false;
  const Py_ssize_t n = PyTuple_Size(mro.get());
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyObject* cls = PyTuple_GetItem(mro.get(), i);
    if (!PyType_Check(cls)) return false;
    PyRef dict = PyRef::steal(type_getattro()(cls, dict_name));
    if (!dict) return false;
    const int has = PySequence_Contains(dict.get(), class_name);
    if (has != 0) return has > 0 && cls == reinterpret_cast<PyObject*>(&PyBaseObject_Type);
  }
  return false;
}

// Whether every object of `type` has the shape `shape`, which one of them
// was found to have: its class attributes are looked up the plain way (no
// metaclass hook runs), and a shape that isinstance() told needs an honest
// __class__. Leaves an exception set only when it is not an Exception
// subclass.
bool shape_follows_type(PyTypeObject* type, Shape shape) {
  if (reinterpret_cast<getattrofunc>(PyType_GetSlot(Py_TYPE(type), Py_tp_getattro)) !=
      type_getattro()) {
    return false;
  }
  if (shape == Shape::kDataclass) return true;
  const bool honest = class_is_honest(type);
  clear_ordinary_error();
  return honest;
}

// Returns kOther with an exception set when a check itself fails. `asked`,
// when given, is set when the interpreter had to be asked (see
// kAskedShapeValues).
Shape shape_of(PyObject* o, bool& failed, bool* asked = nullptr) {
  failed = false;
  // Exact built-in types by their type pointer first: the checks below are
  // calls under the limited API.
  constexpr Shape exact_shapes[] = {Shape::kStr,   Shape::kDict, Shape::kInt,  Shape::kSeq,
                                    Shape::kFloat, Shape::kNone, Shape::kBool, Shape::kOther};
  const Exact exact = exact_kind(o);
  if (exact != Exact::kOther) return exact_shapes[static_cast<size_t>(exact)];
  PyTypeObject* type = Py_TYPE(o);
  if (PyLong_Check(o)) return Shape::kInt;
  if (PyFloat_Check(o)) return Shape::kFloat;
  if (PyUnicode_Check(o)) return Shape::kStr;
  if (PyBytes_Check(o)) return Shape::kBytes;
  if (PyDict_Check(o)) return Shape::kDict;
  if (PyList_Check(o) || PyTuple_Check(o)) return Shape::kSeq;
  if (const auto known = type_shapes::find(type)) return static_cast<Shape>(*known);
  if (asked) *asked = true;
  const Shape shape = shape_by_protocol(o, failed);
  if (failed || !type_shapes::has_room(type)) return shape;
  if (shape_follows_type(type, shape)) {
    type_shapes::remember(type, static_cast<uint8_t>(shape));
  } else if (PyErr_Occurred()) {
    failed = true;
    return Shape::kOther;
  }
  return shape;
}

// Leaves an exception set only when user code run to tell the shape raised
// one that is not an Exception subclass; see invalid_type().
Unexpected describe(PyObject* o) {
  bool failed = false;
  Shape shape = shape_of(o, failed);
  if (failed) clear_ordinary_error();
  switch (shape) {
    case Shape::kNone:
      return Unexpected::text("unit value");
    case Shape::kBool:
      return Unexpected::boolean(o == Py_True);
    case Shape::kInt: {
      const IntFit fit = int_fit(o);
      if (fit.kind != IntFit::kI64) return Unexpected::text("integer");
      return Unexpected::i64(fit.i);
    }
    case Shape::kFloat:
      return Unexpected::f64(PyFloat_AsDouble(o));
    case Shape::kStr: {
      Status st = ok();
      std::string_view s = utf8_view(o, st);
      if (!st.ok()) return Unexpected::text("string");
      return Unexpected::str(s);
    }
    case Shape::kBytes:
      return Unexpected::text("byte array");
    case Shape::kDict:
    case Shape::kDataclass:
    case Shape::kMapping:
      return Unexpected::text("map");
    case Shape::kSeq:
    case Shape::kSet:
      return Unexpected::text("sequence");
    case Shape::kOther:
      break;
  }
  return Unexpected::owned_text("`" + type_name(o) + "` object");
}

Status invalid_type(PyObject* o, record::Expected expected) {
  Unexpected unexpected = describe(o);
  if (PyErr_Occurred()) return fail(Message::pending());
  return fail(Message::invalid_type(std::move(unexpected), expected));
}

// Items of a list, tuple or other sequence, fetched one at a time by index
// so that the sequence's own item access runs (and may fail) as Python
// would; a set's items by iteration. At most `size` items are taken: for a
// list or tuple its stored size, otherwise the object's own claim, so an
// item access that never stops cannot run forever, and a bad item ends the
// read before any later item is fetched.
class PySeqAccess final : public record::SeqAccess {
 public:
  // `item_values`: what each item counts towards the read's budget.
  PySeqAccess(PyObject* seq, PyObject* iter, size_t size, const PySource& parent,
              uint64_t item_values = 1)
      : seq_(seq), iter_(iter), size_(size), parent_(parent), item_values_(item_values) {}
  size_t size() const override { return size_; }
  Result<bool> next(base::FunctionRef<Status(record::Source&)> item) override {
    if (i_ >= size_) return false;
    const auto i = static_cast<Py_ssize_t>(i_++);
    PyRef o = PyRef::steal(iter_ ? PyIter_Next(iter_) : PySequence_GetItem(seq_, i));
    if (!o) {
      if (iter_ && !PyErr_Occurred()) return false;
      return base::err(python_failure().error());
    }
    QUORUM_CHECK(parent_.budget().take_values(item_values_));
    PySource s(o.get(), parent_.depth() + 1, &parent_.budget());
    QUORUM_CHECK(item(s));
    return true;
  }

 private:
  PyObject* seq_;
  PyObject* iter_;
  size_t size_;
  const PySource& parent_;
  uint64_t item_values_;
  size_t i_ = 0;
};

// A map's entries, each pair held strongly so that user code run while
// reading a value cannot free what is being read. The entries of a small
// map (most records) stay in place, without an allocation; only the slots
// in use are made and unmade.
class Entries {
 public:
  using Entry = std::pair<PyRef, PyRef>;
  static constexpr size_t kInPlace = 16;

  Entries() = default;
  Entries(const Entries&) = delete;
  Entries& operator=(const Entries&) = delete;
  ~Entries() {
    for (size_t i = 0; i < std::min(size_, kInPlace); ++i) in_place(i).~Entry();
  }

  void reserve(size_t n) {
    if (n > kInPlace) more_.reserve(n - kInPlace);
  }
  void emplace_back(PyRef key, PyRef value) {
    if (size_ < kInPlace) {
      new (&storage_[size_ * sizeof(Entry)]) Entry(std::move(key), std::move(value));
    } else {
      more_.emplace_back(std::move(key), std::move(value));
    }
    ++size_;
  }
  size_t size() const { return size_; }
  const Entry& operator[](size_t i) const {
    return i < kInPlace ? in_place(i) : more_[i - kInPlace];
  }

 private:
  Entry& in_place(size_t i) const {
    return *std::launder(reinterpret_cast<Entry*>(&storage_[i * sizeof(Entry)]));
  }

  alignas(Entry) mutable unsigned char storage_[kInPlace * sizeof(Entry)];
  std::vector<Entry> more_;
  size_t size_ = 0;
};

class PyPairsAccess final : public record::MapAccess {
 public:
  // `charged`: the entries were charged to the read's budget when collected.
  // `foreign_keys`: a key that is no str is handed over as such
  // (record::Visitor::takes_foreign_keys) rather than refused.
  PyPairsAccess(const Entries& entries, const PySource& parent, bool charged, bool foreign_keys)
      : entries_(entries), parent_(parent), charged_(charged), foreign_keys_(foreign_keys) {}
  size_t size() const override { return entries_.size(); }
  Result<bool> next(base::FunctionRef<Status(const record::Key&, record::Source&)> entry) override {
    if (i_ >= entries_.size()) return false;
    QUORUM_CHECK(visit(entries_[i_++], entry));
    return true;
  }
  Status for_each(base::FunctionRef<Status(const record::Key&, record::Source&)> entry) override {
    for (; i_ < entries_.size(); ++i_) QUORUM_CHECK(visit(entries_[i_], entry));
    return ok();
  }
  // Held in place where they can be: the entries keep their keys and values
  // alive for as long as this access.
  record::Unclaimed* unclaimed() override {
    if (!unclaimed_) unclaimed_.emplace(parent_.depth(), parent_.budget());
    return &*unclaimed_;
  }

 private:
  Status visit(const Entries::Entry& pair,
               base::FunctionRef<Status(const record::Key&, record::Source&)> entry) {
    const auto& [k, v] = pair;
    if (!is_str(k.get())) {
      if (!foreign_keys_) return fail("dict keys must have type str");
      if (!charged_) QUORUM_CHECK(parent_.budget().take_value());
      PySource s(v.get(), parent_.depth() + 1, &parent_.budget());
      return entry(record::Key{record::Key::Kind::kOther, "a key that is no str", 0}, s);
    }
    std::string_view text;
    if (!parent_.budget().key_text(k.get(), text)) return python_failure();
    ReadBudget& budget = parent_.budget();
    QUORUM_CHECK(charged_ ? budget.take_bytes(text.size()) : budget.take_entry(text.size()));
    record::Key key{record::Key::Kind::kStr, text, 0};
    PySource s(v.get(), parent_.depth() + 1, &parent_.budget());
    return entry(key, s);
  }

  const Entries& entries_;
  const PySource& parent_;
  bool charged_;
  bool foreign_keys_;
  size_t i_ = 0;
  std::optional<PyUnclaimed> unclaimed_;
};

// Collects the entries of a dict, mapping or dataclass instance. Each
// entry of a mapping or dataclass is charged to `budget` as it is collected
// (kProtocolItemValues), so that an endless one cannot fill memory; a
// dict's entries are charged as they are read.
Status collect_entries(PyObject* o, Shape shape, Entries& out, ReadBudget& budget) {
  if (shape == Shape::kDict) {
    // Snapshot first: reading values may run user code that changes the dict.
    out.reserve(static_cast<size_t>(PyDict_Size(o)));
    Py_ssize_t pos = 0;
    PyObject *k = nullptr, *v = nullptr;
    while (PyDict_Next(o, &pos, &k, &v)) out.emplace_back(PyRef::borrow(k), PyRef::borrow(v));
    return ok();
  }
  if (shape == Shape::kDataclass) {
    // dataclasses.fields() gives the true fields in declaration order;
    // __dataclass_fields__ also lists ClassVar and InitVar pseudo-fields.
    PyRef module = imported("dataclasses");
    if (!module) return python_failure();
    PyRef fields = PyRef::steal(PyObject_CallMethod(module.get(), "fields", "O", o));
    if (!fields) return python_failure();
    PyRef list = PyRef::steal(PySequence_List(fields.get()));
    if (!list) return python_failure();
    Py_ssize_t n = PyList_Size(list.get());
    for (Py_ssize_t i = 0; i < n; ++i) {
      PyRef name = PyRef::steal(PyObject_GetAttrString(PyList_GetItem(list.get(), i), "name"));
      if (!name) return python_failure();
      PyRef v = PyRef::steal(PyObject_GetAttr(o, name.get()));
      if (!v) return python_failure();
      QUORUM_CHECK(budget.take_values(kProtocolItemValues));
      out.emplace_back(std::move(name), std::move(v));
    }
    return ok();
  }
  // Another mapping: its keys in its own order, each value by item access.
  // Its __len__ is only its own claim; it bounds how many keys are taken,
  // and the read's budget bounds how many are held, so an endless key
  // iterator cannot run forever or fill memory.
  Py_ssize_t n = PyObject_Size(o);
  if (n < 0) return python_failure();
  PyRef iter = PyRef::steal(PyObject_GetIter(o));
  if (!iter) return python_failure();
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyRef k = PyRef::steal(PyIter_Next(iter.get()));
    if (!k) {
      if (PyErr_Occurred()) return python_failure();
      break;
    }
    PyRef v = PyRef::steal(PyObject_GetItem(o, k.get()));
    if (!v) return python_failure();
    QUORUM_CHECK(budget.take_values(kProtocolItemValues));
    out.emplace_back(std::move(k), std::move(v));
  }
  return ok();
}

// An int beyond 64 bits: split at bit 64 (x >> 64 is a floor shift, so the
// high half carries the sign) and handed over as 128 bits when the high half
// fits 64 bits; otherwise the interpreter's own overflow text for the value.
Status read_wide_int(PyObject* o, bool negative, record::Visitor& v) {
  unsigned long long low = PyLong_AsUnsignedLongLongMask(o);
  if (low == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return python_failure();
  PyRef shift = PyRef::steal(PyLong_FromLong(64));
  if (!shift) return python_failure();
  PyRef high = PyRef::steal(PyNumber_Rshift(o, shift.get()));
  if (!high) return python_failure();
  if (negative) {
    long long h = PyLong_AsLongLong(high.get());
    if (h == -1 && PyErr_Occurred()) {
      PyErr_Clear();
      (void)PyLong_AsLongLong(o);
      return python_failure();
    }
    auto bits = (static_cast<unsigned __int128>(static_cast<unsigned long long>(h)) << 64) | low;
    return v.visit_i128(static_cast<__int128>(bits));
  }
  unsigned long long h = PyLong_AsUnsignedLongLong(high.get());
  if (h == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
    PyErr_Clear();
    (void)PyLong_AsUnsignedLongLong(o);
    return python_failure();
  }
  return v.visit_u128((static_cast<unsigned __int128>(h) << 64) | low);
}

}  // namespace

Status PySource::read_any(record::Visitor& v) {
  if (depth_ > kMaxNesting) return too_deep();
  bool failed = false;
  bool asked = false;
  Shape shape = shape_of(obj_, failed, &asked);
  if (failed) return python_failure();
  if (asked) QUORUM_CHECK(budget_->take_values(kAskedShapeValues));
  switch (shape) {
    case Shape::kNone:
      return v.visit_none();
    case Shape::kBool:
      return v.visit_bool(obj_ == Py_True);
    case Shape::kInt: {
      const IntFit fit = int_fit(obj_);
      if (fit.kind == IntFit::kI64) return v.visit_i64(fit.i);
      if (fit.kind == IntFit::kU64) return v.visit_u64(fit.u);
      return read_wide_int(obj_, fit.i < 0, v);
    }
    case Shape::kFloat:
      return v.visit_f64(PyFloat_AsDouble(obj_));
    case Shape::kStr: {
      Status st = ok();
      std::string_view s = utf8_view(obj_, st);
      if (!st.ok()) return st;
      QUORUM_CHECK(budget_->take_bytes(s.size()));
      budget_->note_text(obj_, s);
      return v.visit_str(s);
    }
    case Shape::kBytes: {
      if (!v.takes_bytes()) {
        // The bytes' integers, item by item, exactly as a bytearray's.
        QUORUM_CHECK(budget_->take_values(kProtocolContainerValues));
        const Py_ssize_t n = PyObject_Size(obj_);
        if (n < 0) return python_failure();
        PySeqAccess seq(obj_, nullptr, static_cast<size_t>(n), *this, kProtocolItemValues);
        return v.visit_seq(seq);
      }
      char* data = nullptr;
      Py_ssize_t size = 0;
      if (PyBytes_AsStringAndSize(obj_, &data, &size) < 0) return python_failure();
      QUORUM_CHECK(budget_->take_bytes(static_cast<size_t>(size)));
      return v.visit_bytes(std::string_view(data, static_cast<size_t>(size)));
    }
    case Shape::kDict:
    case Shape::kDataclass:
    case Shape::kMapping: {
      if (shape != Shape::kDict) QUORUM_CHECK(budget_->take_values(kProtocolContainerValues));
      Entries entries;
      QUORUM_CHECK(collect_entries(obj_, shape, entries, *budget_));
      PyPairsAccess map(entries, *this, shape != Shape::kDict, v.takes_foreign_keys());
      return v.visit_map(map);
    }
    case Shape::kSet: {
      QUORUM_CHECK(budget_->take_values(kProtocolContainerValues));
      Py_ssize_t n = PyObject_Size(obj_);
      if (n < 0) return python_failure();
      PyRef iter = PyRef::steal(PyObject_GetIter(obj_));
      if (!iter) return python_failure();
      PySeqAccess seq(obj_, iter.get(), static_cast<size_t>(n), *this, kProtocolItemValues);
      return v.visit_seq(seq);
    }
    case Shape::kSeq: {
      // A list's or tuple's stored size, not a subclass's __len__; another
      // sequence's own claim, read lazily.
      if (PyList_Check(obj_) || PyTuple_Check(obj_)) {
        const Py_ssize_t n = PyList_Check(obj_) ? PyList_Size(obj_) : PyTuple_Size(obj_);
        PySeqAccess seq(obj_, nullptr, static_cast<size_t>(n), *this);
        return v.visit_seq(seq);
      }
      QUORUM_CHECK(budget_->take_values(kProtocolContainerValues));
      const Py_ssize_t n = PyObject_Size(obj_);
      if (n < 0) return python_failure();
      PySeqAccess seq(obj_, nullptr, static_cast<size_t>(n), *this, kProtocolItemValues);
      return v.visit_seq(seq);
    }
    case Shape::kOther:
      break;
  }
  return invalid_type(obj_, v.expecting());
}

Status PySource::read_seq(record::Visitor& v) {
  if (Py_TYPE(obj_) != &PyList_Type && PyUnicode_Check(obj_)) {
    if (depth_ > kMaxNesting) return too_deep();
    // The text's true length, not a subclass's __len__.
    Py_ssize_t n = PyUnicode_GetLength(obj_);
    if (n < 0) return python_failure();
    PySeqAccess seq(obj_, nullptr, static_cast<size_t>(n), *this);
    return v.visit_seq(seq);
  }
  return read_any(v);
}

Status PySource::read_identifier(record::Visitor& v) {
  if (!is_str(obj_)) return fail("dict keys must have type str");
  Status st = ok();
  std::string_view s = utf8_view(obj_, st);
  if (!st.ok()) return st;
  QUORUM_CHECK(budget_->take_bytes(s.size()));
  return v.visit_str(s);
}

Result<bool> PySource::read_bool() {
  int truth = PyObject_IsTrue(obj_);
  if (truth < 0) return base::err(python_failure().error());
  return truth == 1;
}

Result<__int128> PySource::read_integer(std::string_view expected) {
  // An exact int is its own index.
  PyRef index =
      Py_TYPE(obj_) == &PyLong_Type ? PyRef::borrow(obj_) : PyRef::steal(PyNumber_Index(obj_));
  if (!index) return base::err(python_failure().error());
  int overflow = 0;
  long long i = PyLong_AsLongLongAndOverflow(index.get(), &overflow);
  if (i == -1 && PyErr_Occurred()) return base::err(python_failure().error());
  __int128 v;
  if (overflow == 0) {
    v = i;
  } else if (overflow < 0) {
    // Let the interpreter word the overflow, as it does for every integer.
    (void)PyLong_AsLongLong(index.get());
    return base::err(python_failure().error());
  } else {
    unsigned long long u = PyLong_AsUnsignedLongLong(index.get());
    if (u == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
      return base::err(python_failure().error());
    }
    v = u;
  }
  // An int outside the field's own width is the interpreter's overflow too,
  // worded as its conversions word it.
  if (const auto range = integer_range(expected)) {
    if (v < range->first || v > range->second) {
      PyErr_SetString(PyExc_OverflowError, v < 0 && range->first == 0
                                               ? "can't convert negative int to unsigned"
                                               : "int too big to convert");
      return base::err(python_failure().error());
    }
  }
  return v;
}

Result<double> PySource::read_f64() {
  double d = PyFloat_AsDouble(obj_);
  if (d == -1.0 && PyErr_Occurred()) return base::err(python_failure().error());
  return d;
}

Result<std::string> PySource::read_string() {
  if (!is_str(obj_)) {
    return base::err(invalid_type(obj_, "a string").error());
  }
  Status st = ok();
  std::string_view s = utf8_view(obj_, st);
  if (!st.ok()) return base::err(std::move(st).error());
  QUORUM_CHECK(budget_->take_bytes(s.size()));
  budget_->note_text(obj_, s);
  return std::string(s);
}

Status PySource::read_enum(
    Expected, base::FunctionRef<Status(const record::Key&, record::Source* payload)> variant) {
  if (PyUnicode_Check(obj_)) {
    Status st = ok();
    std::string_view s = utf8_view(obj_, st);
    if (!st.ok()) return st;
    return variant(record::Key{record::Key::Kind::kStr, s, 0}, nullptr);
  }
  // The one-entry form comes from a dict or any other mapping.
  bool failed = false;
  const Shape shape = PyDict_Check(obj_) ? Shape::kDict : shape_of(obj_, failed);
  if (failed) return python_failure();
  if (shape != Shape::kDict && shape != Shape::kMapping) {
    return fail("expected either a str or dict for enum");
  }
  const char* one_key = "expected tagged enum dict to have exactly 1 key";
  Py_ssize_t n = PyObject_Size(obj_);
  if (n < 0) return python_failure();
  if (n != 1) return fail(one_key);
  Entries entries;
  QUORUM_CHECK(collect_entries(obj_, shape, entries, *budget_));
  if (entries.size() != 1) return fail(one_key);
  PyObject* key = entries[0].first.get();
  if (!PyUnicode_Check(key)) return fail("dict keys must have type str");
  Status st = ok();
  std::string_view s = utf8_view(key, st);
  if (!st.ok()) return st;
  if (depth_ + 1 > kMaxNesting) return too_deep();
  QUORUM_CHECK(budget_->take_entry(s.size()));
  PySource payload(entries[0].second.get(), depth_ + 1, budget_);
  return variant(record::Key{record::Key::Kind::kStr, s, 0}, &payload);
}

std::optional<Status> PySource::read_tagged(
    std::string_view tag, base::FunctionRef<Status(record::Source&, record::Source&)> read) {
  if (Py_TYPE(obj_) != &PyDict_Type || depth_ >= kMaxNesting) return std::nullopt;
  PyObject* key = static_name(tag);
  if (!key) return python_failure();
  PyObject* tag_value = PyDict_GetItemWithError(obj_, key);
  if (!tag_value) {
    if (PyErr_Occurred()) return python_failure();
    return std::nullopt;
  }
  // A tag of these exact types reads without running user code, so the
  // surveyed body cannot change before it is read.
  if (!PyUnicode_CheckExact(tag_value) && !PyBytes_CheckExact(tag_value) &&
      !PyLong_CheckExact(tag_value)) {
    return std::nullopt;
  }
  const ReadBudget before = *budget_;
  Outline outline;
  if (survey(obj_, depth_, tag, *budget_, outline) != Survey::kViewable) return std::nullopt;
  Status st = budget_->take_value();
  if (st.ok()) st = budget_->take_bytes(tag.size());
  if (st.ok()) {
    PySource tag_source(tag_value, depth_ + 1, budget_);
    PyContentView body(obj_, depth_, tag, outline.data(), outline.root());
    st = read(tag_source, body);
  }
  if (st.ok() || st.error().message.fatal()) return st;
  // Failures are reported by the buffering path, in its own order.
  *budget_ = before;
  return std::nullopt;
}

std::optional<Status> PySource::read_untagged(std::string_view type_name, bool wide_unmatched,
                                              base::FunctionRef<Status(record::Source&)> read) {
  Outline outline;
  switch (survey(obj_, depth_, {}, *budget_, outline)) {
    case Survey::kOther:
      return std::nullopt;
    case Survey::kWide:
      if (!wide_unmatched) return std::nullopt;
      return fail(Message::no_untagged_match(type_name));
    case Survey::kViewable:
      break;
  }
  PyContentView view(obj_, depth_, {}, outline.data(), outline.root());
  return read(view);
}

Result<record::Content> PySource::buffer() {
  record::ContentBuilder builder;
  auto st = read_any(builder);
  if (!st.ok()) return base::err(std::move(st).error());
  return builder.take();
}

}  // namespace pymod
