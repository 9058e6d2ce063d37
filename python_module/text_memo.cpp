#include "python_module/text_memo.hpp"

#include <cstring>

#include "lib/base/unaligned.hpp"

namespace pymod {

namespace {

// Bytes of a text's beginning that key the beginning chains: every noted
// or looked-up text has at least this many and one more.
constexpr size_t kPrefixBytes = TextMemo::kMinBytes - 1;
static_assert(kPrefixBytes >= 16, "the slots read 16 bytes from each end");

// Chains start with this many slots, doubled whenever the entries outgrow half.
constexpr size_t kFirstSlots = 64;

uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

}  // namespace

size_t TextMemo::same_slot(std::string_view text, size_t mask) {
  const char* p = text.data();
  const size_t n = text.size();
  uint64_t h = base::load8(p) * 0x9E3779B97F4A7C15ull;
  h ^= base::load8(p + 8) * 0xC2B2AE3D27D4EB4Full;
  h ^= base::load8(p + n / 2 - 4) * 0x165667B19E3779F9ull;
  h ^= base::load8(p + n - 16) * 0x27D4EB2F165667C5ull;
  h ^= base::load8(p + n - 8) * 0x94D049BB133111EBull;
  return static_cast<size_t>(mix(h ^ n)) & mask;
}

size_t TextMemo::prefix_slot(std::string_view text, size_t mask) {
  const char* p = text.data();
  uint64_t h = 0;
  for (size_t i = 0; i < kPrefixBytes; i += 8) h = (h ^ base::load8(p + i)) * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(mix(h)) & mask;
}

void TextMemo::link(uint32_t i) {
  Entry& e = entries_[i];
  const std::string_view text(e.data, e.size);
  uint32_t& same = same_heads_[same_slot(text, same_heads_.size() - 1)];
  e.next_same = same;
  same = i;
  uint32_t& prefix = prefix_heads_[prefix_slot(text, prefix_heads_.size() - 1)];
  e.next_prefix = prefix;
  prefix = i;
}

// Doubles the chains' slots and links every entry again, oldest first, so
// that each chain stays newest first.
void TextMemo::grow() {
  const size_t slots = same_heads_.empty() ? kFirstSlots : 2 * same_heads_.size();
  same_heads_.assign(slots, kEnd);
  prefix_heads_.assign(slots, kEnd);
  for (uint32_t i = 0; i < entries_.size(); ++i) link(i);
}

void TextMemo::note(PyObject* str, std::string_view utf8) {
  if (!same_heads_.empty()) {
    // A text already kept (the same object met twice, or an equal one) is
    // not kept again.
    uint32_t i = same_heads_[same_slot(utf8, same_heads_.size() - 1)];
    for (size_t seen = 0; i != kEnd && seen < kMaxCandidates; i = entries_[i].next_same, ++seen) {
      const Entry& e = entries_[i];
      if (e.str.get() == str ||
          (e.size == utf8.size() && std::memcmp(e.data, utf8.data(), utf8.size()) == 0)) {
        return;
      }
    }
  }
  if (entries_.size() >= kEnd) return;
  entries_.push_back(Entry{PyRef::borrow(str), utf8.data(), utf8.size()});
  if (2 * entries_.size() > same_heads_.size()) {
    grow();
  } else {
    link(static_cast<uint32_t>(entries_.size() - 1));
  }
}

PyObject* TextMemo::find(std::string_view text, bool& failed) const {
  if (entries_.empty()) return nullptr;
  const size_t mask = same_heads_.size() - 1;
  uint32_t i = same_heads_[same_slot(text, mask)];
  for (size_t seen = 0; i != kEnd && seen < kMaxCandidates; i = entries_[i].next_same, ++seen) {
    const Entry& e = entries_[i];
    if (e.size == text.size() && std::memcmp(e.data, text.data(), text.size()) == 0) {
      return Py_NewRef(e.str.get());
    }
  }
  // The longest noted text that the text begins with. It is valid UTF-8 as
  // a whole, so the rest begins at a character's boundary.
  const Entry* best = nullptr;
  i = prefix_heads_[prefix_slot(text, mask)];
  for (size_t seen = 0; i != kEnd && seen < kMaxCandidates; i = entries_[i].next_prefix, ++seen) {
    const Entry& e = entries_[i];
    if (e.size < text.size() && (!best || e.size > best->size) &&
        std::memcmp(e.data, text.data(), e.size) == 0) {
      best = &e;
    }
  }
  if (!best) return nullptr;
  const std::string_view rest = text.substr(best->size);
  PyRef tail = PyRef::steal(
      PyUnicode_DecodeUTF8(rest.data(), static_cast<Py_ssize_t>(rest.size()), "strict"));
  PyObject* joined = tail ? PyUnicode_Concat(best->str.get(), tail.get()) : nullptr;
  if (!joined) failed = true;
  return joined;
}

}  // namespace pymod
