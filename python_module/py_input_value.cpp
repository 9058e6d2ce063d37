#include "python_module/py_input_value.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "lib/record/content_source.hpp"
#include "python_module/exact_walk.hpp"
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
    const IntFit fit = int_fit(o);
    const auto kinds = static_cast<int64_t>(RichContentPart::union_form.names.size());
    return fit.kind == IntFit::kI64 && fit.i >= 0 && fit.i < kinds ? Tag::kMaybe : Tag::kNo;
  }
  if (type == &PyFloat_Type || type == &PyList_Type || type == &PyTuple_Type ||
      type == &PyDict_Type || o == Py_None || o == Py_True || o == Py_False) {
    return Tag::kNo;
  }
  return Tag::kMaybe;
}

class Walk {
 public:
  // `type_hash`: the hash of the str "type".
  Walk(ReadBudget& budget, Py_hash_t type_hash) : budget_(budget), type_hash_(type_hash) {}

  // Reads `o` at `depth` into `out`; with `out` null (once some node has
  // matched no kind) only takes it, as the generic reader's capture would.
  // False when it cannot be taken, with the failure in `failure`.
  bool read(PyObject* o, int depth, InputValue* out);

  Status failure = record::ok();

  // Some node matched no kind: the value is no input value.
  bool unmatched = false;
  // Whether the value read is plain (plain_size.hpp), and its height.
  bool plain = true;
  uint32_t height = 0;

 private:
  // Keeps the first failure; false. Plain returns keep the walk's hot path
  // free of Status values.
  bool failed(Status st) {
    failure = std::move(st);
    return false;
  }
  bool read_text(PyObject* o, InputValue* out);
  bool read_seq(PyObject* o, int depth, InputValue* out);
  bool read_dict(PyObject* o, int depth, InputValue* out);
  // How a dict's key bears on reading the dict.
  enum class KeyRole : uint8_t {
    kPlain,    // an object's key
    kTyped,    // "type", with a value that names no content part
    kGeneric,  // the dict is left to the generic reader
  };
  KeyRole role_of(std::string_view key, PyObject* value);
  KeyRole role_of(PyObject* key, PyObject* value);
  // What a dict's reading started from.
  struct DictStart {
    ReadBudget budget;
    bool unmatched;
    bool plain;
    uint32_t height;
  };
  // The dict left to the generic reader after all, as it stood at `start`.
  bool restart_generic(PyObject* o, int depth, InputValue* out, const DictStart& start);
  bool read_entry(std::string_view key, PyObject* value, int depth, InputValue::Object* object);
  // `o` read (or taken) by the generic reader, where it stands.
  bool generic(PyObject* o, int depth, InputValue* out);
  // One more item or entry, as the survey charges it.
  bool take_value() {
    if (budget_.spend_value()) return true;
    // Spent, or a SIGINT noted: the walk holds borrowed references, so no
    // handler runs here; the call's frame runs it.
    return failed(budget_.values == 0 ? budget_.take_value() : record::fail(Message::pending()));
  }
  bool take_bytes(size_t n) { return budget_.spend_bytes(n) || failed(budget_.take_bytes(n)); }
  // The slot of the next item of `out`'s array, or null when only taking.
  InputValue* next_slot(InputValue* out) {
    if (!out || unmatched) return nullptr;
    return &std::get<InputValue::Array>(out->value).emplace_back(false);
  }

  ReadBudget& budget_;
  Py_hash_t type_hash_;
  HeldEntries held_;
};

bool Walk::read(PyObject* o, int depth, InputValue* out) {
  if (depth > kMaxNesting) return failed(too_deep());
  switch (exact_kind(o)) {
    case Exact::kStr:
      return read_text(o, out);
    case Exact::kDict:
      return read_dict(o, depth, out);
    case Exact::kInt: {
      const IntFit fit = int_fit(o);
      // Beyond 64 bits: the generic reader's failure.
      if (fit.kind == IntFit::kWide) break;
      if (!out) return true;
      if (fit.kind == IntFit::kI64) {
        out->value.emplace<int64_t>(fit.i);
      } else {
        out->value.emplace<double>(static_cast<double>(fit.u));
      }
      return true;
    }
    case Exact::kSeq:
      return read_seq(o, depth, out);
    case Exact::kFloat:
      if (out) out->value.emplace<double>(PyFloat_AsDouble(o));
      return true;
    case Exact::kNone:
      unmatched = true;
      return true;
    case Exact::kBool:
      if (out) out->value.emplace<bool>(o == Py_True);
      return true;
    case Exact::kOther:
      break;
  }
  return generic(o, depth, out);
}

bool Walk::read_text(PyObject* o, InputValue* out) {
  std::string_view text;
  if (!utf8_text(o, text)) return failed(python_failure());
  if (!take_bytes(text.size())) return false;
  if (out) out->value.emplace<std::string>(text);
  return true;
}

bool Walk::read_seq(PyObject* o, int depth, InputValue* out) {
  const ExactItems items(o);
  const Py_ssize_t n = items.size();
  // Two items led by a tag may be a content part in its sequence form.
  if (n == 2 && tag_of(items[0]) == Tag::kMaybe) return generic(o, depth, out);
  height = std::max(height, static_cast<uint32_t>(depth) + 1);
  if (out) {
    out->value.emplace<InputValue::Array>().reserve(record::reserve_hint(static_cast<size_t>(n)));
  }
  for (Py_ssize_t i = 0; i < n; ++i) {
    // Nodes read generically may run user code that changes a list.
    if (!items.still_has(i)) return failed(python_failure());
    if (!take_value()) return false;
    const ExactItems::Item item(items, i);
    if (!read(item.get(), depth + 1, next_slot(out))) return false;
  }
  return true;
}

inline bool Walk::read_entry(std::string_view key, PyObject* value, int depth,
                             InputValue::Object* object) {
  if (!take_value() || !take_bytes(key.size())) return false;
  InputValue* slot = nullptr;
  if (object && !unmatched) {
    // Made in place: neither the key nor the value moves.
    slot = &object->entries
                .emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                              std::forward_as_tuple(false))
                .second;
  }
  return read(value, depth + 1, slot);
}

Walk::KeyRole Walk::role_of(std::string_view key, PyObject* value) {
  if (key != "type") return KeyRole::kPlain;
  return tag_of(value) == Tag::kMaybe ? KeyRole::kGeneric : KeyRole::kTyped;
}

Walk::KeyRole Walk::role_of(PyObject* key, PyObject* value) {
  if (Py_TYPE(key) != &PyUnicode_Type) return KeyRole::kGeneric;
  // A str's hash is kept in it: most keys are told from "type" by it alone.
  if (PyObject_Hash(key) != type_hash_) return KeyRole::kPlain;
  std::string_view text;
  if (!utf8_of(key, text)) return KeyRole::kGeneric;
  return role_of(text, value);
}

bool Walk::read_dict(PyObject* o, int depth, InputValue* out) {
  // A key that is no exact str (a str subclass may be a "type"; a key of
  // another type makes the dict match nothing), or a "type" that could make
  // the dict a content part, leaves the dict to the generic reader. Such a
  // key is found before any value but exact scalars is read: until then no
  // user code has run, and the dict is dropped as if never read.
  const DictStart start{budget_, unmatched, plain, height};
  height = std::max(height, static_cast<uint32_t>(depth) + 1);
  InputValue::Object* object = nullptr;
  if (out) {
    object = &out->value.emplace<InputValue::Object>();
    object->entries.reserve(record::reserve_hint(static_cast<size_t>(PyDict_Size(o))));
  }
  // False when the dict is left to the generic reader.
  const auto settle = [&](KeyRole role) {
    if (role == KeyRole::kTyped) plain = false;
    return role != KeyRole::kGeneric;
  };
  // Scalars of exact types run no user code, so the dict cannot change
  // while they are read in place. From the first other value on, the
  // entries left are held first: reading it may run user code (a node read
  // generically) that changes the dict.
  Py_ssize_t pos = 0;
  PyObject *k = nullptr, *v = nullptr;
  while (PyDict_Next(o, &pos, &k, &v)) {
    if (Py_TYPE(k) != &PyUnicode_Type) return restart_generic(o, depth, out, start);
    std::string_view key;
    if (!utf8_text(k, key)) return failed(python_failure());
    if (!settle(role_of(key, v))) return restart_generic(o, depth, out, start);
    if (exact_scalar(v)) {
      if (!read_entry(key, v, depth, object)) return false;
      continue;
    }
    HeldEntries::Rest rest(held_);
    if (!rest.hold(o, pos, k, v, [&](PyObject* next_key, PyObject* next_value) {
          return settle(role_of(next_key, next_value));
        })) {
      return restart_generic(o, depth, out, start);
    }
    for (size_t i = 0; i < rest.size(); ++i) {
      std::string_view key;
      if (!utf8_text(rest.key(i), key)) return failed(python_failure());
      if (!read_entry(key, rest.value(i), depth, object)) return false;
    }
    return true;
  }
  return true;
}

bool Walk::restart_generic(PyObject* o, int depth, InputValue* out, const DictStart& start) {
  budget_ = start.budget;
  unmatched = start.unmatched;
  plain = start.plain;
  height = start.height;
  return generic(o, depth, out);
}

bool Walk::generic(PyObject* o, int depth, InputValue* out) {
  plain = false;
  PySource source(o, depth, &budget_);
  if (!out || unmatched) {
    record::ContentBuilder capture(true, true);
    Status st = source.read_any(capture);
    return st.ok() || failed(std::move(st));
  }
  auto value = record::Traits<InputValue>::read(source);
  if (value.ok()) {
    *out = std::move(value).value();
    return true;
  }
  if (value.error().message.kind() != record::ErrorKind::kNoUntaggedMatch) {
    return failed(base::err(std::move(value).error()));
  }
  unmatched = true;
  return true;
}

}  // namespace

record::Result<InputValue> read_input_value(PyObject* obj, std::optional<PlainSize>* plain) {
  PyObject* type_key = static_name("type");
  if (!type_key) return base::err(python_failure().error());
  ReadBudget budget;
  Walk walk(budget, PyObject_Hash(type_key));
  InputValue out{false};
  if (!walk.read(obj, 0, &out)) return base::err(std::move(walk.failure).error());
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
