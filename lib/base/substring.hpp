// Substring search in linear time, forward and backward.
//
// The engines search texts that hostile programs choose: `"a" * 2**23` for
// `"a" * 2**22 + "b"` makes the usual search (find the first byte, compare
// the rest) quadratic. A Searcher uses the two-way algorithm of Crochemore and
// Perrin: preprocessing is O(m) in the needle's length, each search O(n + m)
// comparisons in the text scanned, with O(1) memory. Windows whose last byte
// differs from the needle's are skipped with memchr. A Searcher is made once
// per needle and reused for every occurrence (count, split and replace search
// from successive positions).
//
// Invariants:
//  1. find(text, from) is the least position p >= from with
//     text.substr(p, m) == needle; rfind(text, end) the greatest p with
//     p + m <= end. Both return npos when there is none.
//  2. Every search reads each byte of text[from, n) (or text[0, end)) at
//     most twice, plus O(m).
//
// Lifetime: the Searcher keeps a view of the needle; the caller keeps its
// bytes alive while the Searcher is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace base {

class Searcher {
 public:
  static constexpr size_t npos = std::string_view::npos;

  enum class Direction : uint8_t { kForward, kBackward };

  // Requires: needle is not empty.
  Searcher(std::string_view needle, Direction direction);

  // Forward searchers only. Requires: from <= text.size().
  size_t find(std::string_view text, size_t from = 0) const;
  // Backward searchers only: the last occurrence ending at or before `end`.
  // Requires: end <= text.size().
  size_t rfind(std::string_view text, size_t end) const;

 private:
  // Byte i of the needle read in the search direction.
  unsigned char needle_at(size_t i) const {
    return static_cast<unsigned char>(
        direction_ == Direction::kForward ? needle_[i] : needle_[needle_.size() - 1 - i]);
  }
  // The least position of the needle in the directed text of `size` bytes
  // starting at `base` (reading backwards from base when not kForward).
  template <bool kForward>
  size_t search(const unsigned char* base, size_t size) const;

  std::string_view needle_;
  Direction direction_;
  size_t split_ = 0;   // critical factorisation: the right half starts at split_ + 1
  size_t period_ = 0;  // shift after a full mismatch of the left half
  size_t memory_ = 0;  // bytes known to match after that shift (periodic needles)
};

}  // namespace base
