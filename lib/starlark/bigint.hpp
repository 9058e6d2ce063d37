// Int arithmetic: int64 fast paths with GMP for everything beyond them.
//
// Small ints are computed inline with overflow checks; an overflowing or big
// operation runs on GMP integers (read-only views of the operands, a
// temporary for the result) and the result is stored on the heap, or as a
// small int when it fits (value.hpp invariant 1). Results wider than
// kMaxIntBits are refused before they are computed, as part of the memory
// limit. Work is charged as steps: linear operations by the bytes of their
// operands, multiplication, division and conversion to or from decimal text
// by the product of the operands' limb counts.
#pragma once

#include <gmp.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/starlark/thread.hpp"
#include "lib/starlark/value.hpp"

namespace starlark {

// A read-only GMP view of an int value; allocates nothing.
// Requires: v.is_int(); the view must not outlive v's heap.
class IntView {
 public:
  explicit IntView(Value v);
  IntView(const IntView&) = delete;
  IntView& operator=(const IntView&) = delete;
  mpz_srcptr get() const { return z_; }

 private:
  mpz_t z_;
  mp_limb_t limb_;
};

// A GMP temporary for the duration of one operation.
struct Mpz {
  Mpz() { mpz_init(z); }
  ~Mpz() { mpz_clear(z); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  mpz_t z;
};

// Stores z as an int value; fails on the size bound or the heap budget.
Value int_from_mpz(Thread& t, mpz_srcptr z);
// The nearest float (ties to even); an infinity of the int's sign when the
// int is beyond the float range.
double int_to_double(Value v);
// Number of bits of |v|.
size_t int_bit_length(Value v);
int int_sign(Value v);
int int_cmp(Value a, Value b);
// Exact comparison with a float that is not NaN: <0, 0, >0.
int int_cmp_double(Value a, double d);
// Small ints are hashed inline: they are the common dict key after strings.
uint32_t big_int_hash(Value v);
inline uint32_t int_hash(Value v) {
  if (!v.is_small_int()) return big_int_hash(v);
  uint64_t h = static_cast<uint64_t>(v.as_small_int());
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return static_cast<uint32_t>(h);
}
// The hash int_hash gives an int of this value. Requires: z beyond int64.
uint32_t mpz_hash(mpz_srcptr z);
std::string int_to_string(Value v, int base = 10, bool upper = false);
// Charges the work of reading v (comparing, hashing: linear) or of writing it
// as text (quadratic in its limbs). False past the step limit.
bool charge_int_read(Thread& t, Value v);
bool charge_int_text(Thread& t, Value v);

Value int_add(Thread& t, Value a, Value b);
Value int_sub(Thread& t, Value a, Value b);
Value int_mul(Thread& t, Value a, Value b);
// Floored division and remainder. Requires: b != 0.
Value int_floordiv(Thread& t, Value a, Value b);
Value int_mod(Thread& t, Value a, Value b);
Value int_neg(Thread& t, Value a);
Value int_and(Thread& t, Value a, Value b);
Value int_or(Thread& t, Value a, Value b);
Value int_xor(Thread& t, Value a, Value b);
Value int_invert(Thread& t, Value a);
Value int_shl(Thread& t, Value a, Value b);
Value int_shr(Thread& t, Value a, Value b);
// The int nearest to a finite float, truncating toward zero.
Value int_from_double(Thread& t, double d);
// Digits in `base` (2..36), without sign or prefix; validated by the caller.
Value int_from_digits(Thread& t, std::string_view digits, int base, bool negative);

}  // namespace starlark
