#include "lib/base/substring.hpp"

#include <algorithm>
#include <cstring>

namespace base {
namespace {

// The start (minus one) and period of the maximal suffix of the needle under
// the byte order (`reversed` flips it). Positions run from -1 in unsigned
// arithmetic, as in the algorithm's statement.
template <class At>
void maximal_suffix(At at, size_t m, bool reversed, size_t& start, size_t& period) {
  size_t ip = static_cast<size_t>(-1), jp = 0, k = 1, p = 1;
  while (jp + k < m) {
    unsigned char a = at(ip + k), b = at(jp + k);
    if (a == b) {
      if (k == p) {
        jp += p;
        k = 1;
      } else {
        ++k;
      }
    } else if ((a > b) != reversed) {
      jp += k;
      k = 1;
      p = jp - ip;
    } else {
      ip = jp++;
      k = p = 1;
    }
  }
  start = ip;
  period = p;
}

}  // namespace

Searcher::Searcher(std::string_view needle, Direction direction)
    : needle_(needle), direction_(direction) {
  const size_t m = needle_.size();
  auto at = [this](size_t i) { return needle_at(i); };
  size_t ms, p, ms2, p2;
  maximal_suffix(at, m, false, ms, p);
  maximal_suffix(at, m, true, ms2, p2);
  if (ms2 + 1 > ms + 1) {
    ms = ms2;
    p = p2;
  }
  split_ = ms;
  // A needle whose left half repeats with period p keeps what is known to
  // match after a shift by p; otherwise the shift is the longer half.
  bool periodic = true;
  for (size_t i = 0; i < ms + 1 && periodic; ++i) periodic = at(i) == at(i + p);
  if (periodic) {
    period_ = p;
    memory_ = m - p;
  } else {
    period_ = std::max(ms + 1, m - ms - 1) + 1;
    memory_ = 0;
  }
}

template <bool kForward>
size_t Searcher::search(const unsigned char* base, size_t size) const {
  const size_t m = needle_.size();
  auto text = [base](size_t i) { return kForward ? base[i] : *(base - 1 - i); };
  auto needle = [this, m](size_t i) {
    return static_cast<unsigned char>(kForward ? needle_[i] : needle_[m - 1 - i]);
  };
  const unsigned char last = needle(m - 1);
  size_t h = 0, mem = 0;
  while (h + m <= size) {
    // A window can only match where its last byte is the needle's: look a
    // few bytes ahead inline, then let memchr run.
    if (text(h + m - 1) != last) {
      size_t i = h + m;
      const size_t inline_end = std::min(size, i + 16);
      while (i < inline_end && text(i) != last) ++i;
      if (i == inline_end) {
        if (i == size) return npos;
        const void* p =
            kForward ? std::memchr(base + i, last, size - i) : memrchr(base - size, last, size - i);
        if (p == nullptr) return npos;
        i = kForward ? static_cast<size_t>(static_cast<const unsigned char*>(p) - base)
                     : static_cast<size_t>(base - 1 - static_cast<const unsigned char*>(p));
      }
      h = i + 1 - m;
      mem = 0;
    }
    size_t k = std::max(split_ + 1, mem);
    while (k < m && needle(k) == text(h + k)) ++k;
    if (k < m) {
      h += k - split_;
      mem = 0;
      continue;
    }
    k = split_ + 1;
    while (k > mem && needle(k - 1) == text(h + k - 1)) --k;
    if (k <= mem) return h;
    h += period_;
    mem = memory_;
  }
  return npos;
}

size_t Searcher::find(std::string_view text, size_t from) const {
  if (needle_.size() == 1) {
    const void* p = std::memchr(text.data() + from, needle_[0], text.size() - from);
    return p ? static_cast<size_t>(static_cast<const char*>(p) - text.data()) : npos;
  }
  const auto* base = reinterpret_cast<const unsigned char*>(text.data()) + from;
  size_t pos = search<true>(base, text.size() - from);
  return pos == npos ? npos : from + pos;
}

size_t Searcher::rfind(std::string_view text, size_t end) const {
  if (needle_.size() == 1) {
    const void* p = memrchr(text.data(), needle_[0], end);
    return p ? static_cast<size_t>(static_cast<const char*>(p) - text.data()) : npos;
  }
  const auto* base = reinterpret_cast<const unsigned char*>(text.data()) + end;
  size_t pos = search<false>(base, end);
  return pos == npos ? npos : end - pos - needle_.size();
}

}  // namespace base
