// PySource: a Python object read in place as a record::Source.
//
// The Python rules: a record or map from a dict, a dataclass instance or any
// other mapping (keys must be str); a list from a list, tuple, other sequence
// (a str among them) or set; a boolean from any object's truth value; an
// integer from any object with __index__; a float from any object
// convertible to float; a text or identifier from a str only. read_any hands
// an int beyond 64 bits to visit_i128/visit_u128 when it fits 128 bits and
// fails with the interpreter's OverflowError text otherwise. A failing Python
// call becomes a reading failure "TypeName: message" and leaves no exception
// set, except an exception that is not an Exception subclass
// (KeyboardInterrupt, SystemExit): it stays set and the read ends with a
// pending failure (record::Message::pending) that the boundary passes on.
//
// Hostile input: nesting deeper than kMaxNesting (cycles included) fails
// with a reading failure instead of exhausting the stack; one read takes at
// most kMaxReadValues values and kMaxReadBytes bytes of text, however the
// object shares its parts; sequences other than lists and tuples are read
// lazily, item by item, so a lying or endless one fails at its first bad item.
//
// Requires: the interpreter lock is held; `obj` is kept alive by the caller
// for the source's lifetime.
#pragma once

#include <cstdint>
#include <optional>

#include "lib/record/source.hpp"
#include "python_module/key_memo.hpp"
#include "python_module/python.hpp"
#include "python_module/text_memo.hpp"

namespace pymod {

// Deep enough for any real record, far below what exhausts a thread's stack.
inline constexpr int kMaxNesting = 128;
// What turning a streamed chunk into its final record may add to its
// nesting (an absent usage written as a zero record below the deepest
// entry): final records are read this much deeper than chunks, so that
// the final record of every chunk the module accepts is accepted in turn.
inline constexpr int kFinalRecordRoom = 2;
// Far above any real value, low enough that a read ends within a second.
inline constexpr uint64_t kMaxReadValues = uint64_t{1} << 21;
inline constexpr uint64_t kMaxReadBytes = uint64_t{1} << 28;
// Objects read through Python's protocols rather than in place run
// interpreter code (often the caller's own) for each object and each item,
// at several times the cost of a plain value, so they count for more: a
// container that is not a list, tuple, dict or str (a dataclass instance,
// another mapping, a set, another sequence) counts as this many values...
inline constexpr uint64_t kProtocolContainerValues = 8;
// ...each of its items or entries as this many...
inline constexpr uint64_t kProtocolItemValues = 2;
// ...and an object whose kind the interpreter had to be asked (not told by
// its type's flags or remembered for its type, python_module/type_shapes.hpp)
// as this many more.
inline constexpr uint64_t kAskedShapeValues = 16;

// Values a read takes between polls for a pending signal (base::interrupt):
// a millisecond or two of reading.
inline constexpr uint64_t kReadPollValues = 4096;

// What is left of one read's allowance; shared by every source of the read.
// Taking values polls for an interrupt every kReadPollValues values; an
// interrupt ends the read with a pending failure.
struct ReadBudget {
  uint64_t values = kMaxReadValues;
  uint64_t bytes = kMaxReadBytes;
  // values falls below this before the next poll.
  uint64_t poll_below = kMaxReadValues - kReadPollValues;
  // Where the read notes the long texts it takes, when its caller writes
  // them back (text_memo.hpp); null otherwise.
  TextMemo* texts = nullptr;
  // Where the read keeps the texts of the dict keys it meets, when its
  // caller gives it a memo (key_memo.hpp); null otherwise.
  KeyMemo* keys = nullptr;
  // Set while views of the read hold borrowed references that a signal
  // handler could invalidate (PyUnclaimed): polls then run no Python code
  // and only note a pending SIGINT (interrupt_noted_quietly()).
  bool quiet = false;

  // Notes a str value's text in `texts`, if the read keeps them. Requires:
  // `utf8` is the UTF-8 of `str`, borrowed from it.
  void note_text(PyObject* str, std::string_view utf8) const {
    if (texts && TextMemo::wants(utf8) && Py_TYPE(str) == &PyUnicode_Type) texts->note(str, utf8);
  }

  // The UTF-8 text of a dict key (a str), through the key memo; false with
  // an exception set when it cannot be encoded.
  bool key_text(PyObject* key, std::string_view& text) const {
    if (keys && keys->find(key, text)) return true;
    return new_key_text(key, text);
  }

  // One more value (a container's item or entry).
  record::Status take_value() {
    if (values == 0) return too_many_values();
    --values;
    return values < poll_below ? polled() : record::ok();
  }
  // `n` values at once.
  record::Status take_values(uint64_t n) {
    if (n > values) return too_many_values();
    values -= n;
    return values < poll_below ? polled() : record::ok();
  }
  // A map entry: one more value, then the bytes of its key's text.
  record::Status take_entry(size_t key_bytes) {
    QUORUM_CHECK(take_value());
    return take_bytes(key_bytes);
  }
  // `n` more bytes of text (strings, keys, bytes).
  record::Status take_bytes(size_t n) {
    if (n > bytes) return too_many_bytes();
    bytes -= n;
    return record::ok();
  }
  // As take_value() and take_bytes(), for a caller that needs no failure
  // text: false when the allowance is spent or the read interrupted.
  // Polls for a SIGINT without running Python code (a survey holds
  // borrowed references): interrupt_noted_quietly().
  bool spend_value() {
    if (values == 0) return false;
    --values;
    return values >= poll_below || polled_quietly();
  }
  bool spend_bytes(size_t n) {
    if (n > bytes) return false;
    bytes -= n;
    return true;
  }

 private:
  // key_text() of a key the memo has not met.
  bool new_key_text(PyObject* key, std::string_view& text) const;
  static record::Status too_many_values();
  static record::Status too_many_bytes();
  // Poll for an interrupt and set the next mark.
  record::Status polled();
  bool polled_quietly();
  void mark_next_poll() { poll_below = values > kReadPollValues ? values - kReadPollValues : 0; }
};

// The pending exception as a reading failure (see above).
// Requires: an exception is set.
record::Status python_failure();

// "recursion limit exceeded: value nested deeper than 128 levels".
record::Status too_deep();

class PySource final : public record::Source {
 public:
  // A source within a read: `budget` is the read's own.
  PySource(PyObject* obj, int depth, ReadBudget* budget)
      : obj_(obj), depth_(depth), budget_(budget) {}
  // The whole value of a read.
  // A read of its own, nested at most kMaxNesting + `room` levels deep.
  explicit PySource(PyObject* obj, int room = 0) : PySource(obj, -room, &own_budget_) {}
  // The same, noting the long texts it takes in `texts` and the dict keys
  // it meets in `keys`.
  PySource(PyObject* obj, TextMemo* texts, KeyMemo* keys) : PySource(obj) {
    own_budget_.texts = texts;
    own_budget_.keys = keys;
  }
  PySource(const PySource&) = delete;
  PySource& operator=(const PySource&) = delete;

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
  record::Result<json::Value> read_json_value() override;
  // An exact dict: the tag looked up, the rest seen in place (py_content_view.hpp).
  std::optional<record::Status> read_tagged(
      std::string_view tag,
      base::FunctionRef<record::Status(record::Source& tag_value, record::Source& body)> read)
      override;
  // A value of plain types, surveyed once and seen in place through
  // PyContentView.
  std::optional<record::Status> read_untagged(
      std::string_view type_name, bool wide_unmatched,
      base::FunctionRef<record::Status(record::Source& view)> read) override;
  bool lenient() const override { return true; }

  PyObject* object() const { return obj_; }
  int depth() const { return depth_; }
  ReadBudget& budget() const { return *budget_; }

 private:
  PyObject* obj_;
  int depth_;
  ReadBudget* budget_;
  ReadBudget own_budget_;
};

// The UTF-8 text of a str, borrowed from it; false with the exception set
// when it cannot be encoded.
inline bool utf8_text(PyObject* str, std::string_view& text) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(str, &size);
  if (!data) return false;
  text = std::string_view(data, static_cast<size_t>(size));
  return true;
}

// As utf8_text(), leaving no exception set.
inline bool utf8_of(PyObject* str, std::string_view& text) {
  if (utf8_text(str, text)) return true;
  PyErr_Clear();
  return false;
}

// An int (int or a subclass) as it fits: 64 signed bits, else 64 unsigned
// bits, else neither (kWide, with the int's sign in `i`: -1 or 1). Reading
// an int this way cannot fail.
struct IntFit {
  enum Kind : uint8_t { kI64, kU64, kWide } kind;
  int64_t i = 0;
  uint64_t u = 0;
};
// int_fit() of an int beyond 64 signed bits, whose sign is `overflow`.
IntFit int_fit_beyond(PyObject* o, int overflow);
inline IntFit int_fit(PyObject* o) {
  int overflow = 0;
  const long long i = PyLong_AsLongLongAndOverflow(o, &overflow);
  if (overflow == 0) return IntFit{IntFit::kI64, i};
  return int_fit_beyond(o, overflow);
}

// Reads a T from a Python object with the Python rules, nested at most
// kMaxNesting + `room` levels deep.
template <class T>
record::Result<T> from_py(PyObject* obj, int room = 0);
// The same, nested at most kMaxNesting levels deep, noting the long texts
// read in `texts` and the dict keys met in `keys` (either may be null).
template <class T>
record::Result<T> from_py(PyObject* obj, TextMemo* texts, KeyMemo* keys);

}  // namespace pymod

#include "lib/record/record.hpp"

namespace pymod {
template <class T>
record::Result<T> from_py(PyObject* obj, int room) {
  PySource source(obj, room);
  return record::Traits<T>::read(source);
}
template <class T>
record::Result<T> from_py(PyObject* obj, TextMemo* texts, KeyMemo* keys) {
  PySource source(obj, texts, keys);
  return record::Traits<T>::read(source);
}
}  // namespace pymod
