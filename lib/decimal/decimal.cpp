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
#include <array>
#include <bit>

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
  const u128 c = d.coefficient();
  if (scale == d.scale()) return U256::from_u128(c);
  const u128 p = internal::pow10_u128(static_cast<int>(scale - d.scale()));
  // One native product when both factors are below 2^64, as they are for
  // most operands.
  if ((c >> 64) == 0 && (p >> 64) == 0) return U256::from_u128(c * p);
  return U256::product(c, p);
}

// kRunForBits[b]: the longest run of fraction digits k (at most 27) for which
// r * 10^k stays below 2^128 whenever r < 2^b, that is 10^k <= 2^(128 - b).
constexpr std::array<int, 129> kRunForBits = [] {
  std::array<int, 129> t{};
  for (size_t b = 1; b < t.size(); ++b) {
    int k = 0;
    while (k < 27 && internal::kPow10U128[k + 1] <= (u128{1} << (128 - b)) - 1) ++k;
    t[b] = k;
  }
  return t;
}();

// kRoomFor[k] = floor(2^96 / 10^k): a coefficient c takes any k more digits
// and stays below 2^96 when (c + 1) * 10^k <= 2^96, that is c < kRoomFor[k].
constexpr std::array<u128, 29> kRoomFor = [] {
  std::array<u128, 29> t{};
  for (size_t k = 0; k < t.size(); ++k) t[k] = kLimit / internal::kPow10U128[k];
  return t;
}();

// The divisor of Decimal::div on its two widths. The native one (below 2^124,
// so that ten times a remainder fits 128 bits) takes runs of fraction digits
// with one division each, and single digits by comparing with its first nine
// multiples.
class NarrowDivisor {
 public:
  using Word = u128;
  explicit NarrowDivisor(u128 y) {
    for (uint64_t k = 0; k < multiples_.size(); ++k) multiples_[k] = y * k;
    const int bits = 128 - (y >> 64 != 0 ? std::countl_zero(static_cast<uint64_t>(y >> 64))
                                         : 64 + std::countl_zero(static_cast<uint64_t>(y)));
    run_ = kRunForBits[static_cast<size_t>(bits)];
  }

  // Appends the longest run of fraction digits of r / y to (c, scale) that
  // the digit-by-digit loop of fraction_digits would take without any of its
  // stops coming into play: each digit fits the coefficient, the scale stays
  // within 28, and an exact quotient ends the run where the loop would end.
  void take_runs(u128& c, u128& r, uint32_t& scale, uint32_t preferred) const {
    while (r != 0 && scale < Decimal::kMaxScale) {
      int k = std::min(run_, static_cast<int>(Decimal::kMaxScale - scale));
      while (k > 0 && c + 1 > kRoomFor[static_cast<size_t>(k)]) --k;
      if (k == 0) return;
      const u128 t = r * internal::pow10_u128(k);
      u128 q = t / multiples_[1];
      r = t % multiples_[1];
      if (r == 0) {
        // The remainder first became zero after k - z digits, z being the
        // trailing zeros of q; the loop goes on to the preferred scale.
        const int least = preferred > scale ? static_cast<int>(preferred - scale) : 0;
        while (k > least && q % 10 == 0) {
          q /= 10;
          --k;
        }
      }
      c = c * internal::pow10_u128(k) + q;
      scale += static_cast<uint32_t>(k);
    }
  }
  // t = 10 * t mod y; returns the quotient digit. Requires: t < y.
  uint64_t next_digit(u128& t) const {
    t *= 10;
    uint64_t digit = 0;
    for (uint64_t k = 1; k < multiples_.size(); ++k) digit += t >= multiples_[k] ? 1 : 0;
    t -= multiples_[digit];
    return digit;
  }
  // The sign of 2r - y.
  int compare_twice(u128 r) const {
    const u128 twice = r << 1;
    return twice < multiples_[1] ? -1 : (twice > multiples_[1] ? 1 : 0);
  }
  static bool fits_u96(u128 v) { return v < kLimit; }
  static u128 low(u128 v) { return v; }
  static bool is_zero(u128 v) { return v == 0; }

 private:
  std::array<u128, 10> multiples_;
  int run_ = 0;
};

class WideDivisor {
 public:
  using Word = U256;
  explicit WideDivisor(const U256& y) : y_(y) {}
  uint64_t next_digit(U256& t) const {
    t.mul_small(10);
    uint64_t digit = 0;
    while (compare(t, y_) >= 0) {
      t.sub(y_);
      ++digit;
    }
    return digit;
  }
  void take_runs(u128&, U256&, uint32_t&, uint32_t) const {}
  int compare_twice(U256 r) const {
    r.mul_small(2);
    return compare(r, y_);
  }
  static bool fits_u96(const U256& v) { return v.fits_u96(); }
  static u128 low(const U256& v) { return v.low_u128(); }
  static bool is_zero(const U256& v) { return v.is_zero(); }

 private:
  U256 y_;
};

// Completes a division from its integral quotient q and remainder r < y:
// fraction digits one at a time while they fit, then rounding. An exact
// quotient stops at the preferred scale (the dividend's scale less the
// divisor's) or at the first scale that holds it, whichever is larger.
template <class Divisor>
Result<Decimal> fraction_digits(bool negative, const typename Divisor::Word& q,
                                typename Divisor::Word r, const Divisor& y, uint32_t preferred) {
  if (!Divisor::fits_u96(q)) return base::err(Error::kDivisionOverflow);
  u128 c = Divisor::low(q);
  uint32_t scale = 0;
  y.take_runs(c, r, scale, preferred);
  while (scale < Decimal::kMaxScale && (!Divisor::is_zero(r) || scale < preferred)) {
    typename Divisor::Word t = r;
    const uint64_t digit = y.next_digit(t);
    const u128 next = c * 10 + digit;  // c < 2^96, so no wrap in 128 bits
    if (next >= kLimit) break;
    c = next;
    r = t;
    ++scale;
  }
  if (!Divisor::is_zero(r)) {
    // Round half to even on the remaining fraction r / y.
    const int half = y.compare_twice(r);
    if (half > 0 || (half == 0 && (c & 1) != 0)) {
      ++c;
      if (c == kLimit) {
        if (scale == 0) return base::err(Error::kDivisionOverflow);
        c = (c + 5) / 10;
        --scale;
      }
    }
  }
  return *Decimal::from_parts(c == 0 ? false : negative, c, scale);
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
  const u128 ac = a.coefficient(), bc = b.coefficient();
  const int c = a.scale_ == b.scale_ ? (ac < bc ? -1 : (ac > bc ? 1 : 0))
                                     : compare(aligned(a, scale), aligned(b, scale));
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

Result<Decimal> Decimal::div(const Decimal& o) const {
  if (o.is_zero()) return base::err(Error::kDivisionByZero);
  const bool negative = negative_ != o.negative_;
  // The quotient in whole units is x / y, with both sides brought to a common
  // scale so that neither needs a power of ten in its denominator.
  const uint32_t common = std::max(scale_, o.scale_);
  const U256 x = aligned(*this, common);
  const U256 y = aligned(o, common);
  const uint32_t preferred = scale_ > o.scale_ ? scale_ - o.scale_ : 0;
  // Most divisions fit native 128-bit arithmetic: a dividend below 2^128 and
  // a divisor below 2^124, so that ten times a remainder still fits.
  if (x.w[2] == 0 && x.w[3] == 0 && y.w[2] == 0 && y.w[3] == 0 && (y.w[1] >> 60) == 0) {
    const u128 xn = x.low_u128(), yn = y.low_u128();
    return fraction_digits(negative, xn / yn, xn % yn, NarrowDivisor(yn), preferred);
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
  return fraction_digits(negative, q, r, WideDivisor(y), preferred);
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
