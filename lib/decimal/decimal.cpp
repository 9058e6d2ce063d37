// Exact decimal arithmetic, comparison and the plain text form.
//
// Every operation first computes its exact result in 256-bit scratch integers
// (U256), then brings it into range with reduce(): fraction digits are dropped
// one at a time, remembering the last dropped digit and whether any earlier
// dropped digit was non-zero, and the kept coefficient is rounded half to
// even once at the end. Only a result that still needs more than 96 bits at
// scale 0 overflows.
#include "lib/decimal/decimal.hpp"

#include <algorithm>

#include "lib/decimal/wide.hpp"

namespace decimal {

using internal::u128;
using internal::U256;

namespace {

constexpr u128 kLimit = static_cast<u128>(1) << 96;  // coefficients stay below

struct Parts {
  bool negative;
  u128 coefficient;
  uint32_t scale;
};

// Rounds the exact value (-1)^negative * v / 10^scale to a coefficient below
// 2^96 and a scale of at most 28, dropping as few fraction digits as possible
// and rounding half to even. Absent when the integral part itself does not fit.
std::optional<Parts> reduce(bool negative, U256 v, uint32_t scale) {
  bool sticky = false;  // a dropped digit before the last one was non-zero
  uint64_t last = 0;    // the last dropped digit
  bool dropped = false;
  while (scale > Decimal::kMaxScale || !v.fits_u96()) {
    if (scale == 0) return std::nullopt;
    if (dropped && last != 0) sticky = true;
    last = v.div_small(10);
    dropped = true;
    --scale;
  }
  u128 c = v.low_u128();
  if (dropped && (last > 5 || (last == 5 && (sticky || (c & 1) != 0)))) {
    ++c;
    if (c == kLimit) {
      // 2^96 ends in the digit 6, so one more plain rounding step is exact
      // enough: the true value lies within half a unit below 2^96.
      if (scale == 0) return std::nullopt;
      c = (c + 5) / 10;
      --scale;
    }
  }
  if (c == 0) negative = false;
  return Parts{negative, c, scale};
}

// The coefficient of `d` scaled up to `scale`. Requires: scale >= d.scale().
U256 aligned(const Decimal& d, uint32_t scale) {
  U256 v = U256::from_u128(d.coefficient());
  for (uint32_t s = d.scale(); s < scale; ++s) v.mul_small(10);
  return v;
}

void append_u128(u128 v, std::string& out) {
  char buf[40];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + static_cast<int>(v % 10));
    v /= 10;
  } while (v != 0);
  while (n > 0) out.push_back(buf[--n]);
}

}  // namespace

std::string_view error_text(Error e) {
  switch (e) {
    case Error::kConversion:
      return "Error while converting to Decimal";
    case Error::kAdditionOverflow:
      return "Addition overflowed";
    case Error::kSubtractionOverflow:
      return "Subtraction overflowed";
    case Error::kMultiplicationOverflow:
      return "Multiplication overflowed";
    case Error::kDivisionOverflow:
      return "Division overflowed";
    case Error::kDivisionByZero:
      return "Division by zero";
    case Error::kInvalidText:
      return "Invalid decimal text";
  }
  return "Unknown decimal error";
}

Decimal Decimal::from_i64(int64_t v) {
  // Negating through u64 keeps INT64_MIN well defined.
  const uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  return Decimal(v < 0, mag, 0);
}

Decimal Decimal::from_u64(uint64_t v) { return Decimal(false, v, 0); }

std::optional<Decimal> Decimal::from_parts(bool negative, u128 coefficient, uint32_t scale) {
  if (coefficient >= kLimit || scale > kMaxScale) return std::nullopt;
  return Decimal(negative, coefficient, scale);
}

Decimal Decimal::abs() const { return Decimal(false, coefficient(), scale_); }

Decimal Decimal::negated() const {
  return Decimal(is_zero() ? false : !negative_, coefficient(), scale_);
}

std::weak_ordering operator<=>(const Decimal& a, const Decimal& b) {
  const bool an = a.negative_ && !a.is_zero();
  const bool bn = b.negative_ && !b.is_zero();
  if (an != bn) return an ? std::weak_ordering::less : std::weak_ordering::greater;
  const uint32_t scale = std::max(a.scale_, b.scale_);
  const int c = compare(aligned(a, scale), aligned(b, scale));
  const int signed_c = an ? -c : c;
  if (signed_c < 0) return std::weak_ordering::less;
  if (signed_c > 0) return std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

Result<Decimal> Decimal::add_signed(const Decimal& o, bool negate_other, Error overflow) const {
  const bool an = negative_;
  const bool bn = negate_other ? !o.negative_ : o.negative_;
  const uint32_t scale = std::max(scale_, o.scale_);
  U256 a = aligned(*this, scale);
  U256 b = aligned(o, scale);
  bool negative;
  if (an == bn) {
    a.add(b);
    negative = an;
  } else if (compare(a, b) >= 0) {
    a.sub(b);
    negative = an;
  } else {
    b.sub(a);
    a = b;
    negative = bn;
  }
  const auto r = reduce(negative, a, scale);
  if (!r) return base::err(overflow);
  return Decimal(r->negative, r->coefficient, r->scale);
}

Result<Decimal> Decimal::add(const Decimal& o) const {
  return add_signed(o, false, Error::kAdditionOverflow);
}

Result<Decimal> Decimal::sub(const Decimal& o) const {
  return add_signed(o, true, Error::kSubtractionOverflow);
}

Result<Decimal> Decimal::mul(const Decimal& o) const {
  const U256 p = U256::product(coefficient(), o.coefficient());
  const auto r = reduce(negative_ != o.negative_, p, scale_ + o.scale_);
  if (!r) return base::err(Error::kMultiplicationOverflow);
  return Decimal(r->negative, r->coefficient, r->scale);
}

namespace {

// A remainder of a division by a divisor below 2^64: it stays below the
// divisor, so ten times it fits 128 bits. The operations of U256 that the
// fraction digits use.
struct Narrow {
  u128 v = 0;
  bool is_zero() const { return v == 0; }
  void mul_small(uint64_t m) { v *= m; }
  void sub(const Narrow& o) { v -= o.v; }
  friend int compare(const Narrow& a, const Narrow& b) {
    return a.v == b.v ? 0 : (a.v < b.v ? -1 : 1);
  }
};

// The quotient from its integral part `c` (below 2^96) and the remainder
// `r` of the divisor `y`: fraction digits one at a time while they fit. An
// exact quotient stops at the preferred scale (the dividend's scale less the
// divisor's) or at the first scale that holds it, whichever is larger; an
// inexact one is rounded half to even on what remains.
template <class Rem>
Result<Decimal> with_fraction(bool negative, u128 c, Rem r, const Rem& y, uint32_t preferred) {
  uint32_t scale = 0;
  while (scale < Decimal::kMaxScale && (!r.is_zero() || scale < preferred)) {
    Rem t = r;
    t.mul_small(10);
    uint64_t digit = 0;
    while (compare(t, y) >= 0) {
      t.sub(y);
      ++digit;
    }
    const u128 next = c * 10 + digit;  // c < 2^96, so no wrap in 128 bits
    if (next >= kLimit) break;
    c = next;
    r = t;
    ++scale;
  }
  if (!r.is_zero()) {
    Rem twice = r;
    twice.mul_small(2);
    const int half = compare(twice, y);
    if (half > 0 || (half == 0 && (c & 1) != 0)) {
      ++c;
      if (c == kLimit) {
        if (scale == 0) return base::err(Error::kDivisionOverflow);
        c = (c + 5) / 10;
        --scale;
      }
    }
  }
  auto out = Decimal::from_parts(c == 0 ? false : negative, c, scale);
  if (!out) QUORUM_FAULT("decimal quotient out of range");
  return *out;
}

}  // namespace

Result<Decimal> Decimal::div(const Decimal& o) const {
  if (o.is_zero()) return base::err(Error::kDivisionByZero);
  const bool negative = negative_ != o.negative_;
  // The quotient in whole units is x / y, with both sides brought to a common
  // scale so that neither needs a power of ten in its denominator.
  U256 x = U256::from_u128(coefficient());
  U256 y = U256::from_u128(o.coefficient());
  for (uint32_t s = scale_; s < o.scale_; ++s) x.mul_small(10);
  for (uint32_t s = o.scale_; s < scale_; ++s) y.mul_small(10);
  const uint32_t preferred = scale_ > o.scale_ ? scale_ - o.scale_ : 0;

  if (y.w[1] == 0 && y.w[2] == 0 && y.w[3] == 0) {
    // A divisor within 64 bits (a count, a small weight) divides limb by
    // limb, and its remainders stay within 128 bits.
    U256 q = x;
    const uint64_t r = q.div_small(y.w[0]);
    if (!q.fits_u96()) return base::err(Error::kDivisionOverflow);
    return with_fraction(negative, q.low_u128(), Narrow{r}, Narrow{y.w[0]}, preferred);
  }
  // Integral part by binary long division; x < 2^190, so 256 steps suffice.
  U256 q, r;
  for (int bit = 255; bit >= 0; --bit) {
    r.mul_small(2);
    if ((x.w[bit / 64] >> (bit % 64)) & 1) r.w[0] |= 1;
    if (compare(r, y) >= 0) {
      r.sub(y);
      q.w[bit / 64] |= static_cast<uint64_t>(1) << (bit % 64);
    }
  }
  if (!q.fits_u96()) return base::err(Error::kDivisionOverflow);
  return with_fraction(negative, q.low_u128(), r, y, preferred);
}

std::string Decimal::to_string() const {
  std::string digits;
  append_u128(coefficient(), digits);
  std::string out;
  if (negative_ && !is_zero()) out.push_back('-');
  if (scale_ == 0) return out + digits;
  if (digits.size() <= scale_) digits.insert(0, scale_ + 1 - digits.size(), '0');
  out.append(digits, 0, digits.size() - scale_);
  out.push_back('.');
  out.append(digits, digits.size() - scale_, std::string::npos);
  return out;
}

Result<Decimal> Decimal::parse(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  u128 c = 0;
  uint32_t scale = 0;
  size_t int_digits = 0, frac_digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '.' && !point) {
      point = true;
      continue;
    }
    if (ch < '0' || ch > '9') return base::err(Error::kInvalidText);
    c = c * 10 + static_cast<unsigned>(ch - '0');
    if (c >= kLimit) return base::err(Error::kInvalidText);
    if (point) {
      ++frac_digits;
      if (++scale > kMaxScale) return base::err(Error::kInvalidText);
    } else {
      ++int_digits;
    }
  }
  if (int_digits == 0 || (point && frac_digits == 0)) return base::err(Error::kInvalidText);
  return Decimal(negative, c, scale);
}

}  // namespace decimal
