// The shared random-value routines on hand-made buffers.
#include "src/random_values.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lib/json/write.hpp"
#include "lib/rand/seed.hpp"

namespace {

using decimal::Decimal;
using rng::Unstructured;
using Bytes = std::vector<uint8_t>;

// Appends x as four little-endian bytes.
void put32(Bytes& b, uint32_t x) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// Also checks that every byte was drawn, so each buffer below must hold exactly the bytes the
// generator reads.
std::string json_of(const Bytes& b) {
  Unstructured u(b);
  auto v = random_values::random_json_value(u);
  EXPECT_TRUE(v.ok());
  EXPECT_TRUE(u.is_empty()) << "left " << u.remaining();
  return json::to_compact(v.value());
}

// choose(4) gives floor(x * 4 / 2^32), so each constant picks one of four scalar kinds; for
// example, 0x40000000 * 4 / 2^32 = 1.
constexpr uint32_t kNull = 0x00000000;    // choose(4) = 0
constexpr uint32_t kBool = 0x40000000;    // 1
constexpr uint32_t kInt = 0x80000000;     // 2
constexpr uint32_t kString = 0xC0000000;  // 3

// Each buffer starts with a 0 byte that keeps the value a scalar, then the 32-bit kind, then that
// kind's data: one boolean byte, a 32-bit integer, or a string whose length byte sits at the end.
TEST(RandomJsonValue, Scalars) {
  Bytes null_value = {0};
  put32(null_value, kNull);
  EXPECT_EQ(json_of(null_value), "null");

  Bytes boolean = {0};
  put32(boolean, kBool);
  boolean.push_back(1);
  EXPECT_EQ(json_of(boolean), "true");

  Bytes integer = {0};
  put32(integer, kInt);
  put32(integer, 0x80000000);
  EXPECT_EQ(json_of(integer), "-2147483648");

  Bytes text = {0};
  put32(text, kString);
  text.insert(text.end(), {'h', 'i', 2});  // L = 2 mod 3
  EXPECT_EQ(json_of(text), "\"hi\"");
}

TEST(RandomJsonValue, ArraysAndObjects) {
  // [null, 5]
  Bytes array = {1, 1, 1, 0};
  // The bytes here are 1 for a composite and 1 for an array, then before each item 1 for more and
  // 0 for a scalar; a final 0 ends the array.
  put32(array, kNull);
  array.insert(array.end(), {1, 0});
  put32(array, kInt);
  put32(array, 5);
  array.push_back(0);
  EXPECT_EQ(json_of(array), "[null,5]");

  // Keys "a", "b", then "a" again: the repeated key keeps its first place.
  // Key lengths come from the back of the buffer, last byte first.
  Bytes object = {1, 0};
  // 1 then 0 picks an object. Each entry is 1 for more, the key text, then 0 for a scalar value;
  // the three trailing 1s are the key lengths.
  object.insert(object.end(), {1, 'a', 0});
  put32(object, kNull);
  object.insert(object.end(), {1, 'b', 0});
  put32(object, kBool);
  object.push_back(1);
  object.insert(object.end(), {1, 'a', 0});
  put32(object, kInt);
  put32(object, 7);
  object.push_back(0);  // end of the object
  object.insert(object.end(), {1, 1, 1});
  EXPECT_EQ(json_of(object), "{\"a\":7,\"b\":true}");

  // A composite whose buffer runs out closes every open container.
  EXPECT_EQ(json_of(Bytes{1, 1, 1, 1, 0}), "[{}]");
}

TEST(RandomJsonValue, ExhaustedGivesNull) {
  Unstructured u(std::span<const uint8_t>{});
  EXPECT_TRUE(random_values::random_json_value(u)->is_null());
}

// Each level uses three bytes (composite, array, one more item), so 4095 bytes give 4095 / 3 =
// 1365 levels.
TEST(RandomJsonValue, DeepNestingNeedsNoRecursion) {
  // Every three bytes open one more array: 1365 levels from 4096 bytes.
  Bytes deep(4095, 1);
  Unstructured u(deep);
  auto v = random_values::random_json_value(u);
  ASSERT_TRUE(v.ok());
  size_t depth = 0;
  // Follows first elements down, counting arrays, until it meets a non-array or an empty array.
  const json::Value* p = &v.value();
  while (p->is_array()) {
    ++depth;
    if (p->as_array().empty()) break;
    p = &p->as_array()[0];
  }
  EXPECT_EQ(depth, 1365u);
}

// Only nulls, booleans, i32 integers, strings, arrays and objects.
bool only_drawn_kinds(const json::Value& v) {
  switch (v.kind()) {
    case json::Kind::kF64:
    case json::Kind::kU64:
      return false;
    case json::Kind::kI64:
      return v.as_i64() >= INT32_MIN && v.as_i64() <= INT32_MAX;
    case json::Kind::kArray:
      for (const auto& item : v.as_array()) {
        if (!only_drawn_kinds(item)) return false;
      }
      return true;
    case json::Kind::kObject:
      for (const auto& [key, item] : v.as_object()) {
        if (!only_drawn_kinds(item)) return false;
      }
      return true;
    default:
      return true;
  }
}

TEST(RandomJsonValue, SeededBuffersNeverGiveFloats) {
  for (int64_t seed = 0; seed < 64; ++seed) {
    // Seeds 0..63 turned into byte buffers give varied shapes, none of which may contain a kind
    // the generator does not draw.
    const auto bytes = rng::seed_to_bytes(seed);
    Unstructured u(bytes);
    auto v = random_values::random_json_value(u);
    ASSERT_TRUE(v.ok());
    EXPECT_TRUE(only_drawn_kinds(v.value())) << seed;
  }
}

std::string decimal_of(const Bytes& b) {
  Unstructured u(b);
  return random_values::random_decimal(u)->to_string();
}

// The decimal comes from a 32-bit float draw. Ordinary values print as short decimals, while the
// NaN, infinity, 2^96 and very small cases here all give 0.
TEST(RandomDecimal, FromThe32BitFloat) {
  struct Case {
    uint32_t bits;
    const char* expected;
  };
  const Case cases[] = {
      {0x3DCCCCCD, "0.1"}, {0x3F2AAAAB, "0.6666667"}, {0xC2F6E979, "-123.456"}, {0x7FC00000, "0"},
      {0x7F800000, "0"},   {0xFF800000, "0"},         {0x6F800000, "0"},  // 2^96
      {0x0DA24260, "0"},                                                  // about 1e-30
  };
  for (const auto& c : cases) {
    Bytes b;
    put32(b, c.bits);
    EXPECT_EQ(decimal_of(b), c.expected) << std::hex << c.bits;
  }
  EXPECT_EQ(decimal_of({}), "0");
  // The three bytes read as 0x00CCCCCD, whose exponent field is zero, so the float is subnormal
  // and the decimal is 0.
  EXPECT_EQ(decimal_of({0xCD, 0xCC, 0xCC}), "0");  // a subnormal from the short draw
}

// A list is a boolean byte before each item plus a 0 to end, and each decimal is a four-byte
// float. The nested list is outer 1, inner 1, the float, inner 0, outer 1, inner 0, outer 0.
TEST(RandomLists, DrawOrder) {
  Bytes b = {1};
  put32(b, 0x3F800000);  // 1
  b.push_back(1);
  put32(b, 0xBF000000);  // -0.5
  b.push_back(0);
  Unstructured u(b);
  auto v = random_values::random_decimal_vec(u);
  ASSERT_EQ(v->size(), 2u);
  EXPECT_EQ((*v)[0].to_string(), "1");
  EXPECT_EQ((*v)[1].to_string(), "-0.5");
  EXPECT_TRUE(u.is_empty());

  Bytes bb = {1, 1};
  put32(bb, 0x40000000);  // 2
  bb.insert(bb.end(), {0, 1, 0, 0});
  Unstructured w(bb);
  auto vv = random_values::random_decimal_vec_vec(w);
  ASSERT_EQ(vv->size(), 2u);
  ASSERT_EQ((*vv)[0].size(), 1u);
  EXPECT_EQ((*vv)[0][0].to_string(), "2");
  EXPECT_TRUE((*vv)[1].empty());
  EXPECT_TRUE(w.is_empty());

  // The u64 items are 32-bit draws widened without sign, so 0xFFFFFFFF is 4294967295.
  Bytes ub = {1};
  put32(ub, 0xFFFFFFFF);
  ub.push_back(1);
  put32(ub, 1);
  ub.push_back(0);
  Unstructured x(ub);
  EXPECT_EQ(random_values::random_u64_vec(x).value(), (std::vector<uint64_t>{4294967295u, 1}));
}

// The 32-bit draw is sign-extended for i64, so FF FF FF FF gives -1, and zero-extended for u64,
// giving 4294967295. The final 0 byte makes the third value absent.
TEST(RandomOptionals, WidenedFrom32Bits) {
  Bytes b = {1, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0};
  Unstructured u(b);
  EXPECT_EQ(random_values::random_optional_i64(u).value(), std::optional<int64_t>(-1));
  EXPECT_EQ(random_values::random_optional_u64(u).value(), std::optional<uint64_t>(4294967295u));
  EXPECT_EQ(random_values::random_optional_i64(u).value(), std::nullopt);
}

// With nothing to draw, every list is empty, every optional is absent and the decimal is zero.
TEST(RandomValues, ExhaustedBufferGivesSmallestValues) {
  Unstructured u(std::span<const uint8_t>{});
  EXPECT_TRUE(random_values::random_decimal_vec(u)->empty());
  EXPECT_TRUE(random_values::random_decimal_vec_vec(u)->empty());
  EXPECT_TRUE(random_values::random_u64_vec(u)->empty());
  EXPECT_EQ(random_values::random_optional_i64(u).value(), std::nullopt);
  EXPECT_EQ(random_values::random_optional_u64(u).value(), std::nullopt);
  EXPECT_TRUE(random_values::random_decimal(u)->is_zero());
}

}  // namespace
