// The decimal readers on buffered content, and the float form they write.
#include "src/decimal_readers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "tests/cpp/shared_records/content.hpp"

namespace {

using decimal::Decimal;
using decimal_readers::DecimalVec;
using decimal_readers::DecimalVecVec;
using decimal_readers::NumericDecimalVisitor;
using decimal_readers::VecDecimalVisitor;
using decimal_readers::VecVecDecimalVisitor;
using record::Content;
using shared_records_test::content;

// A record holding a decimal in each form the readers serve.
struct Costs {
  // Read through NumericDecimalVisitor, so a string here fails the whole record instead of being
  // parsed, as the last DecimalLists case shows.
  Decimal cost;
  // An absent key and a null both leave this empty, and the written JSON then leaves the key out.
  std::optional<Decimal> discount;
  // Elements are read in order, and the first element that is not a number ends the read with that
  // element's own error.
  DecimalVec scores;
  // Each level has its own error: a non-list at the top reports "expected an array of arrays of
  // numbers", and a non-list inside it reports "expected an array of numbers".
  DecimalVecVec grid;
  static constexpr std::string_view record_name = "Costs";
  // Pairs each member with its JSON key and the visitor that reads it from content.
  static constexpr auto fields =
      record::fields(record::field<&Costs::cost, NumericDecimalVisitor>("cost"),
                     record::field<&Costs::discount, NumericDecimalVisitor>("discount"),
                     record::field<&Costs::scores, VecDecimalVisitor>("scores"),
                     record::field<&Costs::grid, VecVecDecimalVisitor>("grid"));
};

// Runs the numeric visitor on one bare content value with no record around it. The result becomes
// the decimal's text, or "error: " plus the message, so each case compares a single string.
std::string read_one(const Content& c) {
  record::ContentSource s(c);
  auto r = NumericDecimalVisitor::read(s);
  return r.ok() ? r.value().to_string() : "error: " + r.error().message;
}

// Integers keep every digit at both 64-bit ends. Floats go through the float conversion: 1e28
// comes out as the double's exact value, 1e-28 keeps all 28 places, 1e-30 reads as 0, -0.0 loses
// its sign, and 8e28, 1e29, NaN and infinity are refused. Every non-number fails with its type
// named.
TEST(NumericDecimalVisitor, ReadsNumbers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Content in;
    std::string expected;
  } cases[] = {
      {Content(uint64_t{18446744073709551615u}), "18446744073709551615"},
      {Content(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
      {Content(int64_t{-3}), "-3"},
      {Content(0.1), "0.1"},
      {Content(1e-28), "0.0000000000000000000000000001"},
      {Content(1e-30), "0"},
      {Content(-0.0), "0"},
      {Content(1e28), "9999999999999999583119736832"},
      {Content(8e28), "error: Error while converting to Decimal"},
      {Content(1e29), "error: Error while converting to Decimal"},
      {Content(nan), "error: Error while converting to Decimal"},
      {Content(-inf), "error: Error while converting to Decimal"},
      {Content(true), "error: invalid type: boolean `true`, expected a number"},
      {Content(std::string("1.5")), "error: invalid type: string \"1.5\", expected a number"},
      {Content(), "error: invalid type: unit value, expected a number"},
      {Content(record::Bytes{"1"}), "error: invalid type: byte array, expected a number"},
      {content("[1]"), "error: invalid type: sequence, expected a number"},
      {content("{}"), "error: invalid type: map, expected a number"},
  };
  // The expected text doubles as the failure label, so a failing case can be picked out.
  for (const auto& c : cases) EXPECT_EQ(read_one(c.in), c.expected) << c.expected;
}

// Whole Costs records are read, and either the JSON written back or the first error is compared.
// Integers come back as 3.0 and 2.0 because a decimal is written in its float form.
TEST(DecimalLists, ReadInOrderAndFailOnTheFirstBadElement) {
  struct Case {
    const char* json;
    std::string expected;  // the record's JSON, or the reading error
  } cases[] = {
      {R"({"cost":3,"scores":[],"grid":[]})", R"({"cost":3.0,"scores":[],"grid":[]})"},
      {R"({"cost":1,"discount":null,"scores":[0.5,2],"grid":[[1],[],[0.25,-1]]})",
       R"({"cost":1.0,"scores":[0.5,2.0],"grid":[[1.0],[],[0.25,-1.0]]})"},
      {R"({"cost":1,"discount":0.1,"scores":[],"grid":[]})",
       R"({"cost":1.0,"discount":0.1,"scores":[],"grid":[]})"},
      {R"({"cost":1,"scores":[1,"x",true],"grid":[]})",
       R"(invalid type: string "x", expected a number)"},
      {R"({"cost":1,"scores":1,"grid":[]})",
       "invalid type: integer `1`, expected an array of numbers"},
      {R"({"cost":1,"scores":[],"grid":[1]})",
       "invalid type: integer `1`, expected an array of numbers"},
      {R"({"cost":1,"scores":[],"grid":{}})",
       "invalid type: map, expected an array of arrays of numbers"},
      {R"({"cost":1,"scores":[],"grid":[[1,null]]})",
       "invalid type: unit value, expected a number"},
      {R"({"cost":"1","scores":[],"grid":[]})", R"(invalid type: string "1", expected a number)"},
  };
  // content() also raises its own EXPECT on bad JSON, so a typo in a case shows up as a separate
  // failure.
  for (const auto& c : cases) {
    auto r = record::from_content<Costs>(content(c.json));
    EXPECT_EQ(r.ok() ? record::to_json(r.value()) : r.error().message, c.expected) << c.json;
  }
}

// Decimal addition makes 0.1 + 0.2 exactly 0.3, which doubles cannot do, and 0.3 is what gets
// written. A zero converted from -0.0 is written without a sign.
TEST(DecimalWriters, WriteTheFloatConversion) {
  auto a = Decimal::from_f64(0.1), b = Decimal::from_f64(0.2), zero = Decimal::from_f64(-0.0);
  ASSERT_TRUE(a.ok() && b.ok() && zero.ok());
  auto sum = a.value().add(b.value());
  ASSERT_TRUE(sum.ok());
  EXPECT_EQ(record::to_json(DecimalVec{sum.value(), Decimal::from_u64(3), zero.value()}),
            "[0.3,3.0,0.0]");
  // A sign-set zero with a scale is the one decimal written as -0.0.
  auto negative_zero = Decimal::from_parts(true, 0, 1);
  // from_parts returns an optional, and has_value guards the dereference on the next line.
  ASSERT_TRUE(negative_zero.has_value());
  EXPECT_EQ(record::to_json(*negative_zero), "-0.0");
  // An empty inner list stays [], and an integer is still written with .0.
  EXPECT_EQ(record::to_json(DecimalVecVec{{}, {Decimal::from_i64(-2)}}), "[[],[-2.0]]");
}

}  // namespace
