/*
 * Implements Starlark int arithmetic over two forms: small ints held inline as int64, and big ints
 * held on the heap as GMP limb arrays. Each operation first tries an overflow-checked int64 path.
 * Otherwise it bounds the result's width with checked and charges steps through charge_product or
 * charge_division. It then reads the operands through IntView without copying limbs, computes into
 * an Mpz temporary, and passes the result to int_from_mpz, which checks kMaxIntBits exactly and
 * stores the int. Failures are reported through Thread::fail, so callers only see Value::error()
 * or the failed value.
 */
#include "lib/starlark/bigint.hpp"

#include <cmath>
#include <cstring>
#include <limits>

#include "lib/starlark/limits.hpp"

namespace starlark {
namespace {

// Returns the failed value so callers can return it directly; checked discards it and reports
// false instead.
Value too_big(Thread& t) {
  return t.fail("memory limit exceeded: int wider than " + std::to_string(kMaxIntBits) + " bits");
}

// Bounds an estimated result width before any GMP work. The estimates may exceed the real width by
// one bit, hence the +1 slack; int_from_mpz checks the exact size later. The charge is one step
// per byte, so 8,000 bits cost 1,000.
bool checked(Thread& t, size_t bits) {
  if (bits > kMaxIntBits + 1) {
    too_big(t);
    return false;
  }
  // Big-number work costs steps in proportion to its size.
  return t.charge_bytes(bits / 8);
}

// Schoolbook multiplication of two 1,000-limb ints is a million limb
// products; GMP's faster methods keep within this rate at every size up to
// kMaxIntBits, so the charge bounds their time.
constexpr uint64_t kLimbProductsPerStep = 32;

// Counts limbs as bits/64+1, so even a zero-width operand costs one limb. Example: two 64,000-bit
// ints have 1,001 limbs each, giving 1,002,001 limb products, which is 31,312 steps.
bool charge_product(Thread& t, size_t bits_a, size_t bits_b) {
  uint64_t limbs_a = bits_a / 64 + 1, limbs_b = bits_b / 64 + 1;
  return t.step(limbs_a * limbs_b / kLimbProductsPerStep);
}

// Quotient limbs per step of a long division by a small divisor: each limb
// waits on the remainder of the one before, a few nanoseconds apiece.
constexpr uint64_t kQuotientLimbsPerStep = 2;

// Long division: the quotient's limbs times the divisor's, and at least one
// dependent limb division per quotient limb however small the divisor.
bool charge_division(Thread& t, Value a, Value b) {
  // Example: a of 6,400 bits divided by b of 64 bits gives bits_q 6,336. The product term is
  // 100×2/32 = 6 steps and the per-limb term is 99/2 = 49 steps, so division by a small number is
  // charged mostly by the second term. A divisor wider than the dividend gives bits_q 0.
  size_t bits_a = int_bit_length(a), bits_b = int_bit_length(b);
  size_t bits_q = bits_a > bits_b ? bits_a - bits_b : 0;
  return charge_product(t, bits_q, bits_b) && t.step((bits_q / 64) / kQuotientLimbsPerStep);
}

}  // namespace

// Small ints cost nothing; a big int costs one step per byte of its magnitude.
bool charge_int_read(Thread& t, Value v) {
  return v.is_small_int() || t.charge_bytes(int_bit_length(v) / 8);
}

bool charge_int_text(Thread& t, Value v) {
  // Charged as a multiplication of v by itself, the quadratic cost of converting it to text.
  return v.is_small_int() || charge_product(t, int_bit_length(v), int_bit_length(v));
}

// A small int is viewed through a one-limb mpz that points at limb_, with size 0, 1 or -1 giving
// the sign. A big int is viewed through its stored limbs and signed size directly. Because the mpz
// may point at this object's own member, copying is disabled.
IntView::IntView(Value v) {
  if (v.is_small_int()) {
    int64_t i = v.as_small_int();
    // Negating in unsigned arithmetic gives the magnitude of INT64_MIN, 2^63, without signed
    // overflow.
    uint64_t mag = i < 0 ? 0 - static_cast<uint64_t>(i) : static_cast<uint64_t>(i);
    limb_ = static_cast<mp_limb_t>(mag);
    mpz_roinit_n(z_, &limb_, i == 0 ? 0 : i < 0 ? -1 : 1);
  } else {
    const BigIntObj* b = v.as_big_int();
    mpz_roinit_n(z_, b->limbs(), b->size);
  }
}

Value int_from_mpz(Thread& t, mpz_srcptr z) {
  // The exact width check that the estimates in checked only approximate.
  if (mpz_sizeinbase(z, 2) > kMaxIntBits) return too_big(t);
  return t.check(t.heap().integer(z));
}

size_t int_bit_length(Value v) {
  if (v.is_small_int()) {
    int64_t i = v.as_small_int();
    uint64_t mag = i < 0 ? 0 - static_cast<uint64_t>(i) : static_cast<uint64_t>(i);
    // Zero is handled separately because __builtin_clzll(0) is undefined. For 5, clz gives 61, so
    // the result is 3.
    return mag == 0 ? 0 : 64 - static_cast<size_t>(__builtin_clzll(mag));
  }
  IntView z(v);
  return mpz_sizeinbase(z.get(), 2);
}

int int_sign(Value v) {
  if (v.is_small_int()) return (v.as_small_int() > 0) - (v.as_small_int() < 0);
  // Returns only -1 or 1 for a big int, relying on zero always being held as a small int.
  return v.as_big_int()->size < 0 ? -1 : 1;
}

double int_to_double(Value v) {
  if (v.is_small_int()) return static_cast<double>(v.as_small_int());
  IntView view(v);
  mpz_srcptr z = view.get();
  size_t bits = mpz_sizeinbase(z, 2);
  bool neg = mpz_sgn(z) < 0;
  // Up to 53 bits the int is exact as a double, so mpz_get_d's truncation loses nothing.
  if (bits <= 53) return mpz_get_d(z);
  // An int of more than 1024 bits is at least 2^1024, past the largest finite double.
  if (bits > 1024) return neg ? -HUGE_VAL : HUGE_VAL;
  // Keep 54 bits and a sticky bit, then round half to even by hand, since
  // mpz_get_d truncates.
  size_t shift = bits - 54;
  Mpz top;
  // Example: 60 bits gives shift 6, so top keeps the high 54 bits. The lowest of these is the
  // round bit, and the 53 above it become the mantissa. tdiv truncates toward zero, so the
  // absolute value taken next equals |z| >> shift.
  mpz_tdiv_q_2exp(top.z, z, shift);
  mpz_abs(top.z, top.z);
  uint64_t m = mpz_get_ui(top.z);
  // sticky is set when any bit below shift is 1. The lowest set bit of a negative mpz sits at the
  // same position as in its magnitude.
  bool sticky = mpz_scan1(z, 0) < shift;
  bool round = m & 1;
  m >>= 1;
  // Rounds up when the dropped part is above one half (round and sticky), or exactly one half with
  // an odd mantissa. A carry up to 2^53 is still exact for ldexp.
  if (round && (sticky || (m & 1))) ++m;
  // Scales by shift+1 because m >>= 1 dropped one more bit.
  double d = std::ldexp(static_cast<double>(m), static_cast<int>(shift + 1));
  return neg ? -d : d;
}

int int_cmp(Value a, Value b) {
  if (a.is_small_int() && b.is_small_int()) {
    return (a.as_small_int() > b.as_small_int()) - (a.as_small_int() < b.as_small_int());
  }
  IntView x(a), y(b);
  int c = mpz_cmp(x.get(), y.get());
  return (c > 0) - (c < 0);
}

int int_cmp_double(Value a, double d) {
  // Any int is below +inf and above -inf, so infinities are decided by sign before mpz_cmp_d is
  // called.
  if (std::isinf(d)) return d > 0 ? -1 : 1;
  IntView x(a);
  int c = mpz_cmp_d(x.get(), d);
  return (c > 0) - (c < 0);
}

uint32_t mpz_hash(mpz_srcptr z) {
  // Seeds with the sign and the limb count so that equal limbs of different sign or length differ.
  // It then folds in each limb in order, and finishes with the same three mixing steps as
  // int_hash's small-int path.
  uint64_t h = static_cast<uint64_t>(mpz_sgn(z)) * 0x51ull + mpz_size(z);
  const mp_limb_t* limbs = mpz_limbs_read(z);
  for (size_t i = 0; i < mpz_size(z); ++i) h = h * 0x9E3779B97F4A7C15ull + limbs[i];
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return static_cast<uint32_t>(h);
}

uint32_t big_int_hash(Value v) {
  IntView z(v);
  return mpz_hash(z.get());
}

std::string int_to_string(Value v, int base, bool upper) {
  // Small ints in base 10 skip GMP; every other case goes through IntView.
  if (v.is_small_int() && base == 10) return std::to_string(v.as_small_int());
  IntView z(v);
  // Leaves room for a minus sign and the terminator. mpz_sizeinbase may overstate by one digit in
  // bases that are not powers of two, so the string is cut at the terminator afterwards.
  std::string s(mpz_sizeinbase(z.get(), base) + 2, '\0');
  // A negative base makes GMP write upper-case letters.
  mpz_get_str(s.data(), upper ? -base : base, z.get());
  s.resize(std::strlen(s.c_str()));
  return s;
}

Value int_add(Thread& t, Value a, Value b) {
  int64_t r;
  if (a.is_small_int() && b.is_small_int() &&
      !__builtin_add_overflow(a.as_small_int(), b.as_small_int(), &r)) {
    return Value::small_int(r);
  }
  // A sum or difference is at most one bit wider than its wider operand.
  if (!checked(t, std::max(int_bit_length(a), int_bit_length(b)) + 1)) return Value::error();
  IntView x(a), y(b);
  Mpz z;
  mpz_add(z.z, x.get(), y.get());
  return int_from_mpz(t, z.z);
}

Value int_sub(Thread& t, Value a, Value b) {
  int64_t r;
  if (a.is_small_int() && b.is_small_int() &&
      !__builtin_sub_overflow(a.as_small_int(), b.as_small_int(), &r)) {
    return Value::small_int(r);
  }
  if (!checked(t, std::max(int_bit_length(a), int_bit_length(b)) + 1)) return Value::error();
  IntView x(a), y(b);
  Mpz z;
  mpz_sub(z.z, x.get(), y.get());
  return int_from_mpz(t, z.z);
}

Value int_mul(Thread& t, Value a, Value b) {
  int64_t r;
  if (a.is_small_int() && b.is_small_int() &&
      !__builtin_mul_overflow(a.as_small_int(), b.as_small_int(), &r)) {
    return Value::small_int(r);
  }
  // A product is at most as wide as the sum of its operands' widths; the size check comes before
  // the quadratic charge.
  if (!checked(t, int_bit_length(a) + int_bit_length(b)) ||
      !charge_product(t, int_bit_length(a), int_bit_length(b))) {
    return Value::error();
  }
  IntView x(a), y(b);
  Mpz z;
  mpz_mul(z.z, x.get(), y.get());
  return int_from_mpz(t, z.z);
}

Value int_floordiv(Thread& t, Value a, Value b) {
  if (a.is_small_int() && b.is_small_int()) {
    int64_t x = a.as_small_int(), y = b.as_small_int();
    // INT64_MIN / -1 overflows int64, so that one pair takes the GMP path and gives 2^63.
    if (!(x == std::numeric_limits<int64_t>::min() && y == -1)) {
      int64_t q = x / y;
      // C++ truncates toward zero; floored division steps down when the remainder is nonzero and
      // the signs differ. Example: -7/2 is -3 in C++, then becomes -4.
      if ((x % y != 0) && ((x < 0) != (y < 0))) --q;
      return Value::small_int(q);
    }
  }
  // |quotient| ≤ |a|, so a's width plus one bounds it.
  if (!checked(t, int_bit_length(a) + 1) || !charge_division(t, a, b)) return Value::error();
  IntView x(a), y(b);
  Mpz z;
  mpz_fdiv_q(z.z, x.get(), y.get());
  return int_from_mpz(t, z.z);
}

Value int_mod(Thread& t, Value a, Value b) {
  if (a.is_small_int() && b.is_small_int()) {
    int64_t x = a.as_small_int(), y = b.as_small_int();
    // Any int mod -1 is 0; returning early also avoids INT64_MIN % -1, which overflows.
    if (y == -1) return Value::small_int(0);
    int64_t m = x % y;
    // Moves the truncated remainder to the divisor's sign. Example: -7 % 3 is -1 in C++, plus 3
    // gives 2.
    if (m != 0 && ((m < 0) != (y < 0))) m += y;
    return Value::small_int(m);
  }
  // A floored remainder is smaller in magnitude than b, so b's width bounds it.
  if (!checked(t, int_bit_length(b) + 1) || !charge_division(t, a, b)) return Value::error();
  IntView x(a), y(b);
  Mpz z;
  mpz_fdiv_r(z.z, x.get(), y.get());
  return int_from_mpz(t, z.z);
}

Value int_neg(Thread& t, Value a) {
  // INT64_MIN falls through to GMP and becomes 2^63. Negation keeps the magnitude, so no width
  // check precedes it.
  if (a.is_small_int() && a.as_small_int() != std::numeric_limits<int64_t>::min()) {
    return Value::small_int(-a.as_small_int());
  }
  IntView x(a);
  Mpz z;
  mpz_neg(z.z, x.get());
  return int_from_mpz(t, z.z);
}

Value int_and(Thread& t, Value a, Value b) {
  if (a.is_small_int() && b.is_small_int()) {
    return Value::small_int(a.as_small_int() & b.as_small_int());
  }
  // As with addition, the result is at most one bit wider than the wider operand.
  if (!checked(t, std::max(int_bit_length(a), int_bit_length(b)) + 1)) return Value::error();
  IntView x(a), y(b);
  Mpz z;
  mpz_and(z.z, x.get(), y.get());
  return int_from_mpz(t, z.z);
}

Value int_or(Thread& t, Value a, Value b) {
  if (a.is_small_int() && b.is_small_int()) {
    return Value::small_int(a.as_small_int() | b.as_small_int());
  }
  if (!checked(t, std::max(int_bit_length(a), int_bit_length(b)) + 1)) return Value::error();
  IntView x(a), y(b);
  Mpz z;
  mpz_ior(z.z, x.get(), y.get());
  return int_from_mpz(t, z.z);
}

Value int_xor(Thread& t, Value a, Value b) {
  if (a.is_small_int() && b.is_small_int()) {
    return Value::small_int(a.as_small_int() ^ b.as_small_int());
  }
  if (!checked(t, std::max(int_bit_length(a), int_bit_length(b)) + 1)) return Value::error();
  IntView x(a), y(b);
  Mpz z;
  mpz_xor(z.z, x.get(), y.get());
  return int_from_mpz(t, z.z);
}

Value int_invert(Thread& t, Value a) {
  // ~x equals -x-1, which fits int64 for every int64 x.
  if (a.is_small_int()) return Value::small_int(~a.as_small_int());
  IntView x(a);
  Mpz z;
  mpz_com(z.z, x.get());
  return int_from_mpz(t, z.z);
}

Value int_shl(Thread& t, Value a, Value b) {
  // Order matters here. A negative count fails even when a is zero, and a zero a gives 0 for any
  // count before the size refusal below.
  if (int_sign(b) < 0) return t.fail("negative shift count");
  if (int_sign(a) == 0) return Value::small_int(0);
  // For any nonzero a, a count that is big or above kMaxIntBits would exceed the width limit.
  if (!b.is_small_int() || static_cast<uint64_t>(b.as_small_int()) > kMaxIntBits) {
    return too_big(t);
  }
  int64_t n = b.as_small_int();
  if (a.is_small_int() && n < 63) {
    int64_t x = a.as_small_int();
    int64_t r = static_cast<int64_t>(static_cast<uint64_t>(x) << n);
    // Shifting back recovers x only when no bits were lost. Example: 3 << 62 wraps to a negative
    // value that shifts back to -1, so the shift goes to GMP.
    if ((r >> n) == x) return Value::small_int(r);
  }
  if (!checked(t, int_bit_length(a) + static_cast<size_t>(n))) return Value::error();
  IntView x(a);
  Mpz z;
  mpz_mul_2exp(z.z, x.get(), static_cast<mp_bitcnt_t>(n));
  return int_from_mpz(t, z.z);
}

Value int_shr(Thread& t, Value a, Value b) {
  if (int_sign(b) < 0) return t.fail("negative shift count");
  // Counts past a's width give the floored result: 0 for a non-negative a, -1 for a negative one.
  // Big counts land here too.
  if (!b.is_small_int() || b.as_small_int() >= static_cast<int64_t>(int_bit_length(a)) + 1) {
    return Value::small_int(int_sign(a) < 0 ? -1 : 0);
  }
  int64_t n = b.as_small_int();
  if (a.is_small_int())
    return Value::small_int(n >= 63 ? (a.as_small_int() < 0 ? -1 : 0) : a.as_small_int() >> n);
  // No width check is needed, since the result is never wider than a.
  IntView x(a);
  Mpz z;
  mpz_fdiv_q_2exp(z.z, x.get(), static_cast<mp_bitcnt_t>(n));
  return int_from_mpz(t, z.z);
}

Value int_from_double(Thread& t, double d) {
  double tr = std::trunc(d);
  // Both bounds, -2^63 and 2^63, are exact doubles, so every truncated value in this range
  // converts to int64 without overflow.
  if (tr >= -9223372036854775808.0 && tr < 9223372036854775808.0) {
    return Value::small_int(static_cast<int64_t>(tr));
  }
  Mpz z;
  // A finite double outside int64 is already integral, and its exponent keeps it within 1024 bits
  // before int_from_mpz checks the limit.
  mpz_set_d(z.z, tr);
  return int_from_mpz(t, z.z);
}

Value int_from_digits(Thread& t, std::string_view digits, int base, bool negative) {
  // An upper bound of the bits, checked before any work; the exact size is
  // checked when the int is stored.
  double bits = static_cast<double>(digits.size()) * std::log2(static_cast<double>(base));
  // Example: 400 decimal digits are bounded by 400 × log2(10) ≈ 1,329 bits. The 64 bits of slack
  // leave the exact check to decide near the limit.
  if (bits > static_cast<double>(kMaxIntBits) + 64) return too_big(t);
  uint64_t v = 0;
  // Twelve digits in the largest base, 36, are below 36^12 < 2^63, so this int64 loop cannot
  // overflow.
  bool fits = digits.size() <= 12;
  if (fits) {
    for (char c : digits) {
      // Maps 0-9 and letters of either case; the caller has already validated the digits.
      int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
      v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    return Value::small_int(negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
  }
  if (!charge_product(t, static_cast<size_t>(bits), static_cast<size_t>(bits))) {
    return Value::error();
  }
  // mpz_set_str needs a terminated string.
  std::string s(digits);
  Mpz z;
  if (mpz_set_str(z.z, s.c_str(), base) != 0) return t.fail("invalid digits");
  if (negative) mpz_neg(z.z, z.z);
  return int_from_mpz(t, z.z);
}

}  // namespace starlark
