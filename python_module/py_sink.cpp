/*
 * Turns a record writer's events into Python objects using a stack of open containers. begin_seq
 * and begin_map push a frame holding a new list or dict, each value event makes one object, and
 * put() places it in the top frame. close() pops a frame and puts the finished container into the
 * frame below. The bottom frame has no container, so the value put there becomes result_, which
 * finish() hands over. After failed_ is set, value events make nothing and put() drops them.
 */
#include "python_module/py_sink.hpp"

#include <utility>

#include "lib/base/fault.hpp"
#include "lib/base/interrupt.hpp"

namespace pymod {

namespace {

// Records nest a few levels; the stack grows past this when a value does.
constexpr size_t kFirstDepth = 16;

// Out of line, so that the event paths make no string and need no frame.
[[noreturn, gnu::cold, gnu::noinline]] void misuse(const char* what) { QUORUM_FAULT(what); }

}  // namespace

PySink::PySink(const TextMemo* texts) : texts_(texts) {
  stack_.reserve(kFirstDepth);
  // This result frame has no container and a size of 0, so put() passes its value to put_past_end,
  // which stores it in result_.
  stack_.emplace_back();
}

void PySink::i64(int64_t v) { put(made(failed_ ? nullptr : PyLong_FromLongLong(v))); }

void PySink::u64(uint64_t v) { put(made(failed_ ? nullptr : PyLong_FromUnsignedLongLong(v))); }

PyObject* PySink::remembered_text(std::string_view v) {
  bool failed = false;
  PyObject* o = texts_->find(v, failed);
  // A null with failed unset means the memo has no such text, so the cache is tried instead; with
  // failed set, string()'s made() records the failure.
  if (o || failed) return o;
  return cached_text(v);
}

void PySink::static_string(std::string_view v) {
  if (failed_) return;
  PyObject* o = static_name(v);
  if (!o) failed_ = true;
  // Borrowing a null gives a null reference, which put() drops because failed_ is already set.
  put(PyRef::borrow(o));
}

void PySink::poll() {
  until_poll_ = kPollValues;
  if (base::interrupt::poll()) failed_ = true;
}

void PySink::put_past_end(Frame& top, PyRef v) {
  if (!top.container) {
    if (result_) misuse("python sink: a second result");
    result_ = std::move(v);
  } else if (PyList_Append(top.container.get(), v.get()) < 0) {
    failed_ = true;
  }
}

void PySink::begin_seq(size_t size_hint) {
  // The list starts with the announced number of slots. For example, with a hint of 4 and two
  // items written, close() removes slots 2 to 4, leaving a list of 2.
  const auto size = static_cast<Py_ssize_t>(size_hint);
  PyRef list = made(failed_ ? nullptr : PyList_New(size));
  Frame& open = stack_.emplace_back();
  open.container = std::move(list);
  open.size = size;
}

void PySink::begin_map(size_t) {
  PyRef dict = made(failed_ ? nullptr : PyDict_New());
  Frame& open = stack_.emplace_back();
  open.container = std::move(dict);
  open.is_map = true;
}

void PySink::key(std::string_view k) {
  Frame& top = stack_.back();
  if (!top.is_map) misuse("python sink: key outside a map");
  if (failed_) return;
  // key_owner keeps the key alive until the next key replaces it.
  top.key_owner = made(cached_key(k));
  top.key = top.key_owner.get();
}

void PySink::static_key(std::string_view k) {
  Frame& top = stack_.back();
  if (!top.is_map) misuse("python sink: key outside a map");
  if (failed_) return;
  top.key = known_static_name(k);
  if (!top.key) new_static_key(top, k);
}

// The first time a name is written: made, kept, and then found by address.
void PySink::new_static_key(Frame& top, std::string_view k) {
  top.key = static_name(k);
  if (!top.key) failed_ = true;
}

// Pops the innermost container, which must be of the kind given.
PyRef PySink::close(bool is_map) {
  Frame& top = stack_.back();
  // Only the result frame is left, so there is no container to close.
  if (stack_.size() == 1 || top.is_map != is_map) {
    misuse(is_map ? "python sink: unmatched end of map" : "python sink: unmatched end of sequence");
  }
  PyRef done = std::move(top.container);
  if (!is_map && !failed_ && top.filled < top.size &&
      PyList_SetSlice(done.get(), top.filled, top.size, nullptr) < 0) {
    failed_ = true;
  }
  stack_.pop_back();
  return done;
}

void PySink::end_seq() { put(close(false)); }

void PySink::end_map() { put(close(true)); }

PyObject* PySink::finish() {
  if (stack_.size() != 1) misuse("python sink: unclosed container");
  // A null result_ with no failure means nothing was written. ValueError is set only if no
  // exception is pending, so an earlier exception is kept.
  if (failed_ || !result_) {
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, "could not write the result");
    return nullptr;
  }
  return result_.release();
}

}  // namespace pymod
