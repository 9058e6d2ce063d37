#include "python_module/py_input_value.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/record/content_source.hpp"
#include "python_module/py_ref.hpp"
#include "python_module/py_source.hpp"
#include "python_module/static_names.hpp"

namespace pymod {
namespace {

using agent::completions::message::rich_content::RichContentPart;
using functions::expression::input_value::InputValue;
using functions::expression::input_value::PlainSize;
using record::Message;
using record::Status;

// Whether an object could name a content part's kind, as the part reader
// takes a tag: a tag's text, or a kind's position.
enum class Tag : uint8_t { kNo, kMaybe };

Tag tag_of(PyObject* o) {
  const PyTypeObject* type = Py_TYPE(o);
  if (type == &PyUnicode_Type) {
    std::string_view text;
    if (!utf8_of(o, text)) return Tag::kMaybe;  // left to the generic reader's failure
    const auto& names = RichContentPart::union_form.names;
    return std::find(names.begin(), names.end(), text) != names.end() ? Tag::kMaybe : Tag::kNo;
  }
  if (type == &PyLong_Type) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(o, &overflow);
    const auto kinds = static_cast<long long>(RichContentPart::union_form.names.size());
    return overflow == 0 && v >= 0 && v < kinds ? Tag::kMaybe : Tag::kNo;
  }
  if (type == &PyFloat_Type || type == &PyList_Type || type == &PyTuple_Type ||
      type == &PyDict_Type || o == Py_None || o == Py_True || o == Py_False) {
    return Tag::kNo;
  }
  return Tag::kMaybe;
}

class Walk {
 public:
  explicit Walk(ReadBudget& budget) : budget_(budget) {}

  // Reads `o` at `depth` into `out`; with `out` null (once some node has
  // matched no kind) only takes it, as the generic reader's capture would.
  Status read(PyObject* o, int depth, InputValue* out);

  // Some node matched no kind: the value is no input value.
  bool unmatched = false;
  // Whether the value read is plain (plain_size.hpp), and its height.
  bool plain = true;
  uint32_t height = 0;

 private:
  Status read_text(PyObject* o, InputValue* out);
  Status read_seq(PyObject* o, int depth, InputValue* out);
  Status read_dict(PyObject* o, int depth, InputValue* out);
  // The entries from (k, v) on, held while they are read.
  Status read_held_entries(PyObject* o, Py_ssize_t pos, PyObject* k, PyObject* v, int depth,
                           InputValue::Object* object);
  Status read_entry(PyObject* key, PyObject* value, int depth, InputValue::Object* object);
  // `o` read (or taken) by the generic reader, where it stands.
  Status generic(PyObject* o, int depth, InputValue* out);
  // One more item or entry, as the survey charges it.
  Status take_value() {
    if (budget_.spend_value()) return record::ok();
    // Spent, or a SIGINT noted: views of this read may hold borrowed
    // references, so no handler runs here.
    if (budget_.values == 0) return budget_.take_value();
    return record::fail(Message::pending());
  }
  Status take_bytes(size_t n) {
    if (budget_.spend_bytes(n)) return record::ok();
    return budget_.take_bytes(n);
  }
  // The slot of the next item of `out`'s array, or null when only taking.
  InputValue* next_slot(InputValue* out) {
    if (!out || unmatched) return nullptr;
    return &std::get<InputValue::Array>(out->value).emplace_back(InputValue{false});
  }

  ReadBudget& budget_;
  // Strong references to the entries of the dicts being read, innermost
  // last.
  std::vector<PyRef> held_;
};

// None, a bool, or an exact str, int or float: read without user code.
bool exact_scalar(PyObject* o) {
  const PyTypeObject* type = Py_TYPE(o);
  return type == &PyUnicode_Type || type == &PyLong_Type || type == &PyFloat_Type || o == Py_None ||
         o == Py_True || o == Py_False;
}

Status Walk::read(PyObject* o, int depth, InputValue* out) {
  if (depth > kMaxNesting) return too_deep();
  const PyTypeObject* type = Py_TYPE(o);
  if (type == &PyUnicode_Type) return read_text(o, out);
  if (type == &PyLong_Type) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(o, &overflow);
    if (overflow == 0) {
      if (out) out->value.emplace<int64_t>(v);
      return record::ok();
    }
    if (overflow > 0) {
      const unsigned long long u = PyLong_AsUnsignedLongLong(o);
      if (u != static_cast<unsigned long long>(-1) || !PyErr_Occurred()) {
        if (out) out->value.emplace<double>(static_cast<double>(u));
        return record::ok();
      }
      PyErr_Clear();
    }
    // Beyond 64 bits: the generic reader's failure.
    return generic(o, depth, out);
  }
  if (type == &PyFloat_Type) {
    if (out) out->value.emplace<double>(PyFloat_AsDouble(o));
    return record::ok();
  }
  if (o == Py_True || o == Py_False) {
    if (out) out->value.emplace<bool>(o == Py_True);
    return record::ok();
  }
  if (o == Py_None) {
    unmatched = true;
    return record::ok();
  }
  if (type == &PyList_Type || type == &PyTuple_Type) return read_seq(o, depth, out);
  if (type == &PyDict_Type) return read_dict(o, depth, out);
  return generic(o, depth, out);
}

Status Walk::read_text(PyObject* o, InputValue* out) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(o, &size);
  if (!data) return python_failure();
  QUORUM_CHECK(take_bytes(static_cast<size_t>(size)));
  if (out) out->value.emplace<std::string>(data, static_cast<size_t>(size));
  return record::ok();
}

Status Walk::read_seq(PyObject* o, int depth, InputValue* out) {
  const bool list = Py_TYPE(o) == &PyList_Type;
  const Py_ssize_t n = list ? PyList_Size(o) : PyTuple_Size(o);
  // Two items led by a tag may be a content part in its sequence form.
  if (n == 2 && tag_of(list ? PyList_GetItem(o, 0) : PyTuple_GetItem(o, 0)) == Tag::kMaybe) {
    return generic(o, depth, out);
  }
  height = std::max(height, static_cast<uint32_t>(depth) + 1);
  if (out) {
    out->value.emplace<InputValue::Array>().reserve(record::reserve_hint(static_cast<size_t>(n)));
  }
  for (Py_ssize_t i = 0; i < n; ++i) {
    // Nodes read generically may run user code that changes a list.
    if (list && i >= PyList_Size(o)) {
      PyErr_SetString(PyExc_IndexError, "list index out of range");
      return python_failure();
    }
    QUORUM_CHECK(take_value());
    const PyRef item = PyRef::borrow(list ? PyList_GetItem(o, i) : PyTuple_GetItem(o, i));
    QUORUM_CHECK(read(item.get(), depth + 1, next_slot(out)));
  }
  return record::ok();
}

Status Walk::read_dict(PyObject* o, int depth, InputValue* out) {
  // Keys are settled before any value is read: a key that is no exact str,
  // or a "type" that could make the dict a content part, leaves the whole
  // dict to the generic reader.
  Py_ssize_t pos = 0;
  PyObject *k = nullptr, *v = nullptr;
  while (PyDict_Next(o, &pos, &k, &v)) {
    if (Py_TYPE(k) != &PyUnicode_Type) return generic(o, depth, out);
  }
  PyObject* type_key = static_name("type");
  if (!type_key) return python_failure();
  if (PyObject* tag = PyDict_GetItemWithError(o, type_key)) {
    if (tag_of(tag) == Tag::kMaybe) return generic(o, depth, out);
    plain = false;
  } else if (PyErr_Occurred()) {
    return python_failure();
  }
  height = std::max(height, static_cast<uint32_t>(depth) + 1);
  InputValue::Object* object = nullptr;
  if (out) {
    object = &out->value.emplace<InputValue::Object>();
    object->entries.reserve(record::reserve_hint(static_cast<size_t>(PyDict_Size(o))));
  }
  // Scalars of exact types run no user code, so the dict cannot change
  // while they are read in place. From the first other value on, the
  // entries left are held first: reading it may run user code (a node read
  // generically) that changes the dict.
  pos = 0;
  while (PyDict_Next(o, &pos, &k, &v)) {
    if (!exact_scalar(v)) return read_held_entries(o, pos, k, v, depth, object);
    QUORUM_CHECK(read_entry(k, v, depth, object));
  }
  return record::ok();
}

Status Walk::read_held_entries(PyObject* o, Py_ssize_t pos, PyObject* k, PyObject* v, int depth,
                               InputValue::Object* object) {
  const size_t base = held_.size();
  struct Release {
    std::vector<PyRef>& held;
    size_t base;
    ~Release() { held.resize(base); }
  } release{held_, base};
  do {
    held_.push_back(PyRef::borrow(k));
    held_.push_back(PyRef::borrow(v));
  } while (PyDict_Next(o, &pos, &k, &v));
  const size_t end = held_.size();
  for (size_t i = base; i < end; i += 2) {
    QUORUM_CHECK(read_entry(held_[i].get(), held_[i + 1].get(), depth, object));
  }
  return record::ok();
}

Status Walk::read_entry(PyObject* key, PyObject* value, int depth, InputValue::Object* object) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(key, &size);
  if (!data) return python_failure();
  QUORUM_CHECK(take_value());
  QUORUM_CHECK(take_bytes(static_cast<size_t>(size)));
  InputValue* slot = nullptr;
  if (object && !unmatched) {
    slot = &object->entries
                .emplace_back(std::string(data, static_cast<size_t>(size)), InputValue{false})
                .second;
  }
  return read(value, depth + 1, slot);
}

Status Walk::generic(PyObject* o, int depth, InputValue* out) {
  plain = false;
  PySource source(o, depth, &budget_);
  if (!out || unmatched) {
    record::ContentBuilder capture(true, true);
    return source.read_any(capture);
  }
  auto value = record::Traits<InputValue>::read(source);
  if (value.ok()) {
    *out = std::move(value).value();
    return record::ok();
  }
  if (value.error().message.kind() != record::ErrorKind::kNoUntaggedMatch) {
    return base::err(std::move(value).error());
  }
  unmatched = true;
  return record::ok();
}

}  // namespace

record::Result<InputValue> read_input_value(PyObject* obj, std::optional<PlainSize>* plain) {
  ReadBudget budget;
  Walk walk(budget);
  InputValue out{false};
  QUORUM_CHECK(walk.read(obj, 0, &out));
  if (walk.unmatched)
    return record::fail(Message::no_untagged_match(InputValue::union_form.type_name));
  if (plain && walk.plain) {
    // Every value but the root was taken from the budget, and every byte of
    // text.
    *plain =
        PlainSize{kMaxReadValues - budget.values + 1, kMaxReadBytes - budget.bytes, walk.height};
  }
  return out;
}

}  // namespace pymod
