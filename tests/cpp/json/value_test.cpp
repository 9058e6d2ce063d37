/*
 * Checks json::Object as an ordered member list, with set, find, erase and push_back, and checks
 * Value's kinds and equality. Two Values are equal only when kind and value both match, and
 * objects compare member by member in order. keys flattens an Object to its key order so one
 * assertion can check the order.
 */
#include "lib/json/value.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "lib/base/fault.hpp"
#include "tests/cpp/json/print.hpp"

namespace json {
namespace {

std::vector<std::string> keys(const Object& o) {
  std::vector<std::string> out;
  for (const Member& m : o) out.push_back(m.first);
  return out;
}

TEST(ObjectTest, KeepsInsertionOrderAndReplacesInPlace) {
  Object o;
  o.set("b", 1);
  o.set("a", 2);
  o.set("c", 3);
  o.set("a", "x");  // replaced, stays second
  EXPECT_EQ(keys(o), (std::vector<std::string>{"b", "a", "c"}));
  ASSERT_NE(o.find("a"), nullptr);
  EXPECT_EQ(*o.find("a"), Value("x"));
  // find returns a pointer to the value, null when the key is absent.
  EXPECT_EQ(o.find("zz"), nullptr);

  EXPECT_TRUE(o.erase("b"));
  // erase reports whether a member was removed, so a second erase of the same key returns false.
  EXPECT_FALSE(o.erase("b"));
  EXPECT_EQ(keys(o), (std::vector<std::string>{"a", "c"}));
}

TEST(ObjectTest, EqualityIsOrderSensitive) {
  Object ab, ba;
  ab.push_back("a", 1);
  ab.push_back("b", 2);
  ba.push_back("b", 2);
  ba.push_back("a", 1);
  EXPECT_NE(Value(ab), Value(ba));
  Object ab2;
  ab2.set("a", 1);
  ab2.set("b", 2);
  // set on keys not yet present appends like push_back, so the two objects match.
  EXPECT_EQ(Value(ab), Value(ab2));
}

TEST(ValueTest, NumbersCompareByKindAndValue) {
  EXPECT_NE(Value(1), Value(1.0));
  EXPECT_NE(Value(int64_t{1}), Value(uint64_t{1}));
  // A plain int literal builds an i64 Value: equal to int64_t{1}, but not to the u64 1 or the
  // double 1.0.
  EXPECT_EQ(Value(int64_t{1}), Value(1));
  EXPECT_EQ(Value(1).kind(), Kind::kI64);
  EXPECT_EQ(Value(uint64_t{1}).kind(), Kind::kU64);
  EXPECT_EQ(Value("s").kind(), Kind::kString);
  EXPECT_EQ(Value().kind(), Kind::kNull);
  EXPECT_EQ(Value(Array{Value(1), Value()}), Value(Array{Value(1), Value(nullptr)}));
}

TEST(ValueTest, NumberAsF64) {
  EXPECT_EQ(Value(-3).number_as_f64(), -3.0);
  EXPECT_EQ(Value(2.5).number_as_f64(), 2.5);
  // 2^64 - 1 rounds to nearest, which is 2^64.
  EXPECT_EQ(Value(std::numeric_limits<uint64_t>::max()).number_as_f64(), 18446744073709551616.0);
  EXPECT_EQ(Value(std::numeric_limits<int64_t>::min()).number_as_f64(), -9223372036854775808.0);
  // number_as_f64 throws base::Fault for any Value that is not a number, even a string of digits.
  EXPECT_THROW((void)Value("1").number_as_f64(), base::Fault);
}

}  // namespace
}  // namespace json
