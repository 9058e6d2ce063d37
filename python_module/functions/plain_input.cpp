#include "python_module/functions/plain_input.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "python_module/py_source.hpp"

namespace pymod {
namespace {

using functions::expression::input_value::InputValue;
using functions::expression::input_value::PlainSize;

// Deeper or larger trees are left to the generic path, well inside its own
// limits: a hostile input that the generic read refuses is walked here only
// briefly before that read starts over.
constexpr int kMaxPlainDepth = kMaxNesting / 2;
constexpr uint64_t kMaxPlainValues = kMaxReadValues / 8;
constexpr uint64_t kMaxPlainBytes = kMaxReadBytes / 8;

// The UTF-8 text of an exact str, taken from the read's allowance; false
// (no exception set) when it cannot be encoded or the allowance is spent.
bool text_of(PyObject* str, ReadBudget& left, std::string_view& text) {
  return utf8_of(str, text) && left.spend_bytes(text.size());
}

// Room for `n` items, no more than the allowance could let through: the
// size of a container is only believed as far as its items can be read.
size_t reservable(Py_ssize_t n, const ReadBudget& left) {
  return static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(n), left.values));
}

// Builds `out` from `o` when the tree under it is plain; false otherwise
// (`out` then holds a part of it, which the caller drops). `height` grows to
// the height of the tree read so far.
bool read_plain(PyObject* o, int depth, ReadBudget& left, uint32_t& height, InputValue& out) {
  if (depth > kMaxPlainDepth) return false;
  const PyTypeObject* type = Py_TYPE(o);
  if (type == &PyUnicode_Type) {
    std::string_view text;
    if (!text_of(o, left, text)) return false;
    out.value.emplace<std::string>(text);
    return true;
  }
  if (type == &PyLong_Type) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(o, &overflow);
    if (overflow != 0) return false;
    if (v == -1 && PyErr_Occurred()) {
      PyErr_Clear();
      return false;
    }
    out.value.emplace<int64_t>(v);
    return true;
  }
  if (type == &PyFloat_Type) {
    out.value.emplace<double>(PyFloat_AsDouble(o));
    return true;
  }
  if (type == &PyBool_Type) {
    out.value.emplace<bool>(o == Py_True);
    return true;
  }
  // A container at this depth makes the tree at least one level higher.
  if (type == &PyList_Type || type == &PyDict_Type) {
    height = std::max(height, static_cast<uint32_t>(depth) + 1);
  }
  if (type == &PyList_Type) {
    const Py_ssize_t n = PyList_Size(o);
    auto& array = out.value.emplace<InputValue::Array>();
    array.reserve(reservable(n, left));
    for (Py_ssize_t i = 0; i < n; ++i) {
      if (!left.spend_value()) return false;
      if (!read_plain(PyList_GetItem(o, i), depth + 1, left, height,
                      array.emplace_back(InputValue{false}))) {
        return false;
      }
    }
    return true;
  }
  if (type == &PyDict_Type) {
    auto& object = out.value.emplace<InputValue::Object>();
    object.entries.reserve(reservable(PyDict_Size(o), left));
    Py_ssize_t pos = 0;
    PyObject *k = nullptr, *v = nullptr;
    while (PyDict_Next(o, &pos, &k, &v)) {
      if (Py_TYPE(k) != &PyUnicode_Type) return false;
      std::string_view key;
      if (!left.spend_value() || !text_of(k, left, key)) return false;
      // A map with a "type" key may be a content part.
      if (key == "type") return false;
      auto& entry = object.entries.emplace_back(std::string(key), InputValue{false});
      if (!read_plain(v, depth + 1, left, height, entry.second)) return false;
    }
    return true;
  }
  return false;
}

}  // namespace

record::Result<InputValue> read_input(PyObject* obj, std::optional<PlainSize>* plain) {
  ReadBudget left{kMaxPlainValues, kMaxPlainBytes};
  uint32_t height = 0;
  InputValue out{false};
  if (read_plain(obj, 0, left, height, out)) {
    // Every value but the root was taken from the allowance, and every byte
    // of text.
    if (plain) {
      *plain = PlainSize{kMaxPlainValues - left.values + 1, kMaxPlainBytes - left.bytes, height};
    }
    return out;
  }
  return from_py<InputValue>(obj);
}

}  // namespace pymod
