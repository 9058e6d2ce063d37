// TextMemo: the long str objects one read met, kept so that writing a result
// made from what was read hands the same objects out again.
//
// A merge reads its accumulation, changes a little of it and writes it back
// whole. Decoding every text of the accumulation again, and freeing the old
// str once the caller drops the accumulation, would cost in proportion to
// everything received so far. Instead the read notes each long exact str it
// takes (ReadBudget::texts), and the sink asks the memo for each long text it
// writes (PySink): a text equal to a noted one is that str again, and a text
// that begins with a noted one (an answer that grew by a delta) is that str
// concatenated with the decoded rest. Only immutable str objects are shared;
// the choice of object never changes the value written, since a candidate is
// taken only when its UTF-8 bytes are those of the text (or its beginning).
//
// Texts of at most kMaxKeyBytes bytes are left to the caches of
// py_key_cache.hpp, which already hand out short texts without decoding.
//
// Bounds: the memo holds one entry per noted str (each already charged to
// the read's budget, so at most kMaxReadValues of them); a lookup compares
// at most kMaxCandidates entries of each index, so hostile sets of texts
// that share their beginning cost a bounded number of compares per text
// written, never a search of the whole memo.
//
// Invariants:
//  1. Every entry holds a strong reference to an exact str and its UTF-8
//     bytes, borrowed from that str (valid while the reference is held).
//  2. Each index chain links entries whose keys hashed to its head, newest
//     first.
//
// Requires: the interpreter lock is held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "python_module/py_key_cache.hpp"
#include "python_module/py_ref.hpp"
#include "python_module/python.hpp"

namespace pymod {

class TextMemo {
 public:
  // Texts shorter than this are never noted nor looked up.
  static constexpr size_t kMinBytes = kMaxKeyBytes + 1;
  // Entries of one chain compared per lookup.
  static constexpr size_t kMaxCandidates = 8;

  TextMemo() = default;
  TextMemo(const TextMemo&) = delete;
  TextMemo& operator=(const TextMemo&) = delete;

  // Whether `text` is long enough to be noted or looked up.
  static bool wants(std::string_view text) { return text.size() >= kMinBytes; }

  // Keeps `str` for later lookups. Requires: `str` is an exact str whose
  // UTF-8 bytes are `utf8` (borrowed from it); wants(utf8).
  void note(PyObject* str, std::string_view utf8);

  // A new reference to a str whose UTF-8 bytes are `text`, made from a noted
  // one; nullptr when no noted str fits (no exception set), or with
  // `failed` set and an exception set when making it failed.
  // Requires: wants(text); `text` is valid UTF-8.
  PyObject* find(std::string_view text, bool& failed) const;

  size_t size() const { return entries_.size(); }

 private:
  static constexpr uint32_t kEnd = UINT32_MAX;

  struct Entry {
    PyRef str;
    const char* data;
    size_t size;
    uint32_t next_same = kEnd;    // the next entry of the whole-text chain
    uint32_t next_prefix = kEnd;  // the next entry of the beginning chain
  };

  // The slot of a whole text (its size, ends and middle) and of its first
  // kMinBytes - 1 bytes, in tables of `mask + 1` slots.
  static size_t same_slot(std::string_view text, size_t mask);
  static size_t prefix_slot(std::string_view text, size_t mask);
  void grow();
  void link(uint32_t i);

  std::vector<Entry> entries_;
  std::vector<uint32_t> same_heads_;
  std::vector<uint32_t> prefix_heads_;
};

}  // namespace pymod
