// PySink: builds new Python objects from a record writer's events.
//
// Records become dicts, sequences lists, texts str, integers int, floats
// float. A failed allocation keeps the first Python exception; later events
// are ignored and finish() returns nullptr with that exception set. A
// pending signal (base::interrupt, polled every few thousand values) fails
// the write the same way; its exception is raised by the call's frame.
//
// Requires: the interpreter lock is held.
#pragma once

#include <vector>

#include "lib/record/record.hpp"
#include "lib/record/sink.hpp"
#include "python_module/py_key_cache.hpp"
#include "python_module/py_ref.hpp"
#include "python_module/static_names.hpp"
#include "python_module/text_memo.hpp"

namespace pymod {

// Every value is put into the innermost open container as soon as it is
// made, so at most one value per open container is ever held apart.
// Keys and short texts come from the caches of py_key_cache.hpp; static
// keys are the interned names of static_names.hpp, borrowed (the table
// keeps them for the process). A list is made at the size its writer
// announces and filled in place; it is cut to the items actually written,
// or grown by appending past that size. A map's repeated key keeps its
// first position and its last value, as a dict does.
//
// Invariants:
//  1. stack_ is never empty; its first frame stands for the result and
//     holds no container.
//  2. Once failed_ is set the interpreter is not called again: nothing more
//     is made and nothing is put (every value that could not be made is a
//     null reference, and sets failed_).
class PySink final : public record::Sink {
 public:
  // `texts`: the long texts of what the value was read from, handed out
  // again for texts equal to them or grown from them (text_memo.hpp).
  explicit PySink(const TextMemo* texts = nullptr);

  void null() override { put(PyRef::borrow(Py_None)); }
  void boolean(bool v) override { put(PyRef::borrow(v ? Py_True : Py_False)); }
  void i64(int64_t v) override;
  void u64(uint64_t v) override;
  void f64(double v) override { put(made(failed_ ? nullptr : PyFloat_FromDouble(v))); }
  void string(std::string_view v) override { put(made(failed_ ? nullptr : text(v))); }
  void static_string(std::string_view v) override;
  void begin_seq(size_t size_hint) override;
  void end_seq() override;
  void begin_map(size_t size_hint) override;
  void key(std::string_view k) override;
  void static_key(std::string_view k) override;
  void end_map() override;

  // The finished object (new reference), or nullptr with an exception set.
  // Requires: exactly one complete value was written.
  PyObject* finish();

 private:
  struct Frame {
    PyRef container;  // a list or a dict; null for the result's frame or after a failure
    bool is_map = false;
    Py_ssize_t size = 0;      // list: slots made up front
    Py_ssize_t filled = 0;    // list: slots holding an item
    PyObject* key = nullptr;  // map: the pending key, borrowed from key_owner or static
    PyRef key_owner;
  };

  // `steal`, or a null reference that records the failure that made it.
  PyRef made(PyObject* steal) {
    if (!steal) failed_ = true;
    return PyRef::steal(steal);
  }
  // Puts a value into the innermost open container (or makes it the result).
  void put(PyRef v) {
    if (failed_) return;
    if (--until_poll_ == 0) poll();
    Frame& top = stack_.back();
    if (top.is_map) {
      if (PyDict_SetItem(top.container.get(), top.key, v.get()) < 0) failed_ = true;
    } else if (top.filled < top.size) {
      // Steals the item; the slot was empty, so nothing is released.
      if (PyList_SetItem(top.container.get(), top.filled++, v.release()) < 0) failed_ = true;
    } else {
      put_past_end(top, std::move(v));
    }
  }
  void put_past_end(Frame& top, PyRef v);
  // A new reference to the str of `v`, or nullptr with an exception set.
  PyObject* text(std::string_view v) {
    if (texts_ && TextMemo::wants(v)) return remembered_text(v);
    return cached_text(v);
  }
  [[gnu::noinline]] PyObject* remembered_text(std::string_view v);
  [[gnu::noinline]] void new_static_key(Frame& top, std::string_view k);
  PyRef close(bool is_map);

  // Polls for an interrupt (base::interrupt); an interrupt fails the write.
  [[gnu::noinline]] void poll();

  const TextMemo* texts_;
  std::vector<Frame> stack_;
  PyRef result_;
  bool failed_ = false;
  // Values put before the next poll: a millisecond or two of writing.
  static constexpr uint32_t kPollValues = 4096;
  uint32_t until_poll_ = kPollValues;
};

// Holds off the cyclic collector while a result is built. Nothing being
// built can be garbage before it is returned, so a collection in the middle
// only walks the new objects, and moves them to older generations, which
// brings the next full collection of the whole heap sooner. Building runs
// no Python code and never lets go of the interpreter lock, so nothing else
// sees the pause; the collector catches up at its next allocation after it.
class CollectorPause {
 public:
  CollectorPause() : was_enabled_(PyGC_Disable() == 1) {}
  ~CollectorPause() {
    if (was_enabled_) PyGC_Enable();
  }
  CollectorPause(const CollectorPause&) = delete;
  CollectorPause& operator=(const CollectorPause&) = delete;

 private:
  bool was_enabled_;
};

// Writes a record as new Python objects; nullptr with an exception set on
// failure. `texts`: see PySink.
template <class T>
PyObject* to_py(const T& value, const TextMemo* texts = nullptr) {
  CollectorPause pause;
  PySink sink(texts);
  record::Traits<T>::write(value, sink);
  return sink.finish();
}

}  // namespace pymod
