// float_cases: floats and decimals drawn for the differential checks of the
// float <-> decimal conversions, weighted towards where their shortcuts
// stand: floats nearest to short decimals (how JSON and people write costs),
// their neighbours, coefficients just below 2^52 / 10^j where the digits kept
// change, exponents at the edges of the short path, subnormals, magnitudes
// near 2^96 and random bit patterns for everything else.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "lib/decimal/decimal.hpp"

namespace float_cases {

// Floats worth checking one by one: zeros, every power of two and ten in
// range with its neighbours, the integers up to 1000 and their halves.
inline std::vector<double> fixed_floats() {
  std::vector<double> out = {0.0, -0.0, 0x1p96, -0x1p96, 0x1p96 - 0x1p43, 0x1p52, 0x1p53};
  auto with_neighbours = [&](double x) {
    out.push_back(x);
    out.push_back(std::nextafter(x, 0.0));
    out.push_back(std::nextafter(x, HUGE_VAL));
  };
  for (int e = -1074; e <= 1023; ++e) with_neighbours(std::ldexp(1.0, e));
  for (int e = -324; e <= 308; ++e) {
    with_neighbours(std::strtod(("1e" + std::to_string(e)).c_str(), nullptr));
  }
  for (int n = 1; n <= 1000; ++n) {
    with_neighbours(n);
    with_neighbours(n + 0.5);
  }
  const size_t count = out.size();
  for (size_t i = 0; i < count; ++i) out.push_back(-out[i]);
  return out;
}

class FloatDrawer {
 public:
  explicit FloatDrawer(uint64_t seed) : gen_(seed) {}

  double next() {
    const double x = draw();
    return gen_() & 1 ? -x : x;
  }

 private:
  // n * 10^-scale as the nearest float, the way a JSON parser reads it.
  double short_decimal() {
    const int digits = 1 + static_cast<int>(gen_() % 17);
    uint64_t top = 1;
    for (int i = 0; i < digits; ++i) top *= 10;
    uint64_t n = 1 + gen_() % (top - 1);
    if (gen_() % 4 == 0) {
      // Leading digits of 2^52 = 4503599627370496, give or take a few.
      uint64_t lead = 45035996273704960;
      for (int d = 17; d > digits; --d) lead /= 10;
      n = lead + gen_() % 9 - 4;
      if (n == 0) n = 1;
    }
    const int scale = static_cast<int>(gen_() % 29);
    return std::strtod((std::to_string(n) + "e-" + std::to_string(scale)).c_str(), nullptr);
  }

  double with_exponent(int biased) {
    const uint64_t fraction = gen_() & ((uint64_t{1} << 52) - 1);
    return std::bit_cast<double>((static_cast<uint64_t>(biased) << 52) | fraction);
  }

  double draw() {
    switch (gen_() % 8) {
      case 0:
      case 1:
        return short_decimal();
      case 2: {
        // A neighbour, a few units in the last place away.
        const double x = short_decimal();
        const int steps = 1 + static_cast<int>(gen_() % 3);
        double y = x;
        for (int i = 0; i < steps; ++i) y = std::nextafter(y, gen_() & 1 ? HUGE_VAL : 0.0);
        return y;
      }
      case 3:
        // Exponents around the short path, -90 ..= 4 (biased 985 ..= 1079).
        return with_exponent(985 + static_cast<int>(gen_() % 95));
      case 4:
        // Subnormals and the smallest normals.
        return with_exponent(static_cast<int>(gen_() % 3));
      case 5:
        // Magnitudes 2^88 ..= 2^97, around the refusal at 2^96.
        return with_exponent(1075 + 36 + static_cast<int>(gen_() % 10));
      case 6: {
        // Few binary places, whose decimal expansions end just past the
        // digits kept: integers, halves, quarters ... at every magnitude.
        const double x = with_exponent(985 + static_cast<int>(gen_() % 95));
        const int low = static_cast<int>(gen_() % 53);
        return std::bit_cast<double>(std::bit_cast<uint64_t>(x) & ~((uint64_t{1} << low) - 1));
      }
      default: {
        const double x = std::bit_cast<double>(gen_());
        return std::isnan(x) ? 1.0 : x;
      }
    }
  }

  std::mt19937_64 gen_;
};

// Decimals for to_f64: what the float conversion gives (the common case),
// and coefficients of every width with every scale, zeros with a sign set
// among them.
class DecimalDrawer {
 public:
  explicit DecimalDrawer(uint64_t seed) : gen_(seed), floats_(seed + 1) {}

  decimal::Decimal next() {
    if (gen_() & 1) {
      auto d = decimal::Decimal::from_f64(floats_.next());
      if (d.ok()) return d.value();
    }
    const int bits = static_cast<int>(gen_() % 97);
    unsigned __int128 c = (static_cast<unsigned __int128>(gen_()) << 64) | gen_();
    c = bits == 0 ? 0 : c >> (128 - bits);
    return *decimal::Decimal::from_parts((gen_() & 1) != 0, c, static_cast<uint32_t>(gen_() % 29));
  }

 private:
  std::mt19937_64 gen_;
  FloatDrawer floats_;
};

}  // namespace float_cases
