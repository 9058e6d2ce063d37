/*
 * Checks the generator of example inputs for function checks: how many distinct variants a schema
 * has, the candidate values for integers, numbers and array lengths, and the sequence a seeded
 * generator yields. The helper draw parses a schema, seeds ex::multi::generate and renders each
 * next() result as compact JSON, or as a marker when there is no value. The helper run turns a
 * window of that sequence into a multiset, so a test can check that each block of draws as long as
 * the variant count holds every variant in some order. The Plan and Generator tests check how far
 * generation goes and when it stops.
 */
#include "src/functions/check/example_inputs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "src/functions/check/example_inputs/array.hpp"
#include "src/functions/check/example_inputs/integer.hpp"
#include "src/functions/check/example_inputs/number.hpp"
#include "src/functions/check/example_inputs/optional.hpp"
#include "src/functions/check/example_inputs/string.hpp"
#include "tests/cpp/functions/test_support.hpp"

namespace {

namespace ex = functions::check::example_inputs;
using functions::expression::input_schema::InputSchema;
using functions::expression::input_value::InputValue;

// Stands in the drawn list for a step where next() gave no value, so missing values can be
// compared in the same vector of strings as real ones.
constexpr std::string_view kAbsent = "<absent>";

// The first `steps` values of the schema's generator, as compact JSON.
std::vector<std::string> draw(std::string_view schema_json, uint64_t seed, size_t steps) {
  // A new generator is built on every call, so two calls with the same schema and seed start from
  // the same state; SeedDetermines compares such calls.
  const auto schema = functions_test::read<InputSchema>(schema_json);
  auto gen = ex::multi::generate(schema, ex::Rng::seed_from_u64(seed));
  std::vector<std::string> out;
  for (size_t i = 0; i < steps; ++i) {
    auto v = gen.next();
    // A missing value is recorded, not skipped, so the result always has exactly steps entries and
    // block offsets stay aligned.
    out.push_back(v ? v->to_json() : std::string(kAbsent));
  }
  return out;
}

std::multiset<std::string> run(const std::vector<std::string>& values, size_t start, size_t n) {
  // Order-free window values[start, start + n), counting duplicates; start + n must not pass
  // values.size(). The offsets are cast to long for iterator arithmetic.
  return {values.begin() + static_cast<long>(start), values.begin() + static_cast<long>(start + n)};
}

uint64_t count(std::string_view schema_json) {
  // The number of distinct variants the schema's generator cycles through, as returned by
  // inner_permutations.
  return ex::optional::inner_permutations(functions_test::read<InputSchema>(schema_json));
}

TEST(ExampleInputs, CountTable) {
  // File items have 16 variants and minItems 1 gives the lengths 1, 6 and 11, so 3 x 16 = 48.
  const std::string big_array = R"({"type":"array","items":{"type":"file"},"minItems":1})";
  std::string nested = R"({"type":"boolean"})";
  // Sixty array levels around a boolean; each level multiplies the count by its three lengths.
  for (int i = 0; i < 60; ++i) nested = R"({"type":"array","items":)" + nested + "}";
  const struct {
    std::string schema;
    uint64_t expected;
  } rows[] = {
      {R"({"type":"boolean"})", 2},
      {R"({"type":"image"})", 4},
      {R"({"type":"audio"})", 2},
      {R"({"type":"video"})", 2},
      {R"({"type":"file"})", 16},
      {R"({"type":"string"})", 2},
      {R"({"type":"string","enum":["a","b","c"]})", 3},
      {R"({"type":"string","enum":[]})", 0},
      {R"({"type":"integer"})", 3},
      {R"({"type":"integer","minimum":1,"maximum":10})", 2},
      {R"({"type":"integer","minimum":5,"maximum":5})", 2},
      {R"({"type":"integer","minimum":0,"maximum":0})", 1},
      {R"({"type":"number"})", 5},
      {R"({"type":"number","minimum":0,"maximum":1})", 3},
      {R"({"type":"object","properties":{}})", 1},
      {R"({"type":"object","properties":{"a":{"type":"boolean"}}})", 4},
      {R"({"type":"object","properties":{"a":{"type":"boolean"},"b":{"type":"string"}},
          "required":["a"]})",
       4},
      {R"({"type":"object","properties":{"a":{"type":"file"}},"required":["a"]})", 16},
      {R"({"type":"array","items":{"type":"boolean"}})", 6},
      {R"({"type":"array","items":{"type":"boolean"},"minItems":2,"maxItems":2})", 2},
      {R"({"anyOf":[]})", 0},
      {R"({"anyOf":[{"type":"boolean"},{"type":"image"}]})", 8},
      {R"({"anyOf":[{"anyOf":[]},{"anyOf":[]}]})", 0},
      {big_array, 48},
      // 2 x 3^60 saturates.
      {nested, UINT64_MAX},
  };
  // Empty enums and empty anyOf count 0 because they have no values. The anyOf row's 8 matches the
  // two alternatives getting four slots each, as ArraysAndAnyOf checks on draws.
  for (const auto& row : rows) EXPECT_EQ(count(row.schema), row.expected) << row.schema;
}

// Examples from the table: without bounds the lengths are 0, 5 and 10; a minimum alone shifts them
// (2, 7, 12); a maximum alone counts down from it (15, 20, 25), or spreads inside it when it is
// small (0, 2, 4). A minimum above the maximum still lists both ends and what lies between (5, 4,
// 3). Bounds near UINT64_MAX give no extra lengths past the top.
TEST(ExampleInputs, DistinctLengths) {
  using L = std::vector<uint64_t>;
  const struct {
    std::optional<uint64_t> min, max;
    L expected;
  } rows[] = {
      {{}, {}, {0, 5, 10}},
      {2, {}, {2, 7, 12}},
      {3, 3, {3}},
      {2, 3, {2, 3}},
      {5, 3, {5, 4, 3}},
      {{}, 4, {0, 2, 4}},
      {{}, 25, {15, 20, 25}},
      {{}, 0, {0}},
      {UINT64_MAX, {}, {UINT64_MAX}},
      {UINT64_MAX - 1, UINT64_MAX, {UINT64_MAX - 1, UINT64_MAX}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ex::array::distinct_lengths(row.min, row.max), row.expected)
        << (row.min ? *row.min : -1) << " " << (row.max ? *row.max : -1);
  }
}

TEST(ExampleInputs, IntegerAndNumberCandidates) {
  using IK = ex::integer::Candidate::Kind;
  using ex::integer::Candidate;
  // Unbounded integers give a fixed 0 plus one candidate below and one above it; a single bound
  // gives that bound plus a candidate on its open side.
  EXPECT_EQ(ex::integer::variants({}, {}),
            (std::vector<Candidate>{{IK::kFixed, 0}, {IK::kBelow, -1}, {IK::kAbove, 1}}));
  // Equal bounds still give two fixed candidates, both at the bound.
  EXPECT_EQ(ex::integer::variants(5, 5),
            (std::vector<Candidate>{{IK::kFixed, 5}, {IK::kFixed, 5}}));
  EXPECT_EQ(ex::integer::variants({}, -7),
            (std::vector<Candidate>{{IK::kFixed, -7}, {IK::kBelow, -7}}));
  EXPECT_EQ(ex::integer::variants(3, {}),
            (std::vector<Candidate>{{IK::kFixed, 3}, {IK::kAbove, 3}}));

  using NK = ex::number::Candidate::Kind;
  // Only the kinds are compared, so the test does not depend on the candidates' values.
  const auto kinds = [](std::optional<double> lo, std::optional<double> hi) {
    std::vector<NK> out;
    for (const auto& c : ex::number::variants(lo, hi)) out.push_back(c.kind);
    return out;
  };
  EXPECT_EQ(kinds({}, {}), (std::vector<NK>{NK::kFixed, NK::kBelow, NK::kAbove,
                                            NK::kNegativeFraction, NK::kPositiveFraction}));
  // With both bounds there are two fixed candidates and no below or above. The fraction kinds kept
  // depend on the range: [0, 1] keeps only the positive one and [2, 3] keeps neither.
  EXPECT_EQ(kinds(0.0, 1.0), (std::vector<NK>{NK::kFixed, NK::kFixed, NK::kPositiveFraction}));
  EXPECT_EQ(kinds(-0.5, {}), (std::vector<NK>{NK::kFixed, NK::kFixed, NK::kAbove,
                                              NK::kNegativeFraction, NK::kPositiveFraction}));
  EXPECT_EQ(kinds(2.0, 3.0), (std::vector<NK>{NK::kFixed, NK::kFixed}));
}

TEST(ExampleInputs, EveryRunCoversEveryVariant) {
  // Three enum values give blocks of three draws starting at 0, 3 and 6, and each block holds each
  // value once.
  const auto strings = draw(R"({"type":"string","enum":["a","b","c"]})", 1, 9);
  for (size_t start : {0, 3, 6}) {
    EXPECT_EQ(run(strings, start, 3), (std::multiset<std::string>{"\"a\"", "\"b\"", "\"c\""}));
  }
  const auto booleans = draw(R"({"type":"boolean"})", 2, 8);
  for (size_t start = 0; start < 8; start += 2) {
    EXPECT_EQ(run(booleans, start, 2), (std::multiset<std::string>{"true", "false"}));
  }
  // An optional boolean property has four variants per block: left out twice, and present once
  // with each boolean.
  const auto optional = draw(R"({"type":"object","properties":{"p":{"type":"boolean"}}})", 3, 12);
  for (size_t start = 0; start < 12; start += 4) {
    EXPECT_EQ(run(optional, start, 4),
              (std::multiset<std::string>{"{}", "{}", R"({"p":true})", R"({"p":false})"}));
  }
  // For 1..10 the two variants are the bounds 1 and 10, and each pair of draws has both.
  const auto exact = draw(R"({"type":"integer","minimum":1,"maximum":10})", 4, 4);
  EXPECT_EQ(run(exact, 0, 2), (std::multiset<std::string>{"1", "10"}));
  EXPECT_EQ(run(exact, 2, 2), (std::multiset<std::string>{"1", "10"}));
  EXPECT_EQ(draw(R"({"type":"object","properties":{}})", 5, 2),
            (std::vector<std::string>{"{}", "{}"}));
  // A schema with zero variants yields no value at every step; draw records each one as the
  // marker.
  EXPECT_EQ(draw(R"({"anyOf":[]})", 6, 2), (std::vector<std::string>{"<absent>", "<absent>"}));
  EXPECT_EQ(draw(R"({"type":"string","enum":[]})", 6, 1), (std::vector<std::string>{"<absent>"}));
}

TEST(ExampleInputs, MediaParts) {
  // Images have four variants per block: no detail key, or detail set to auto, low or high.
  const auto images = draw(R"({"type":"image"})", 7, 8);
  for (size_t start : {0, 4}) {
    std::multiset<std::string> details;
    for (size_t i = start; i < start + 4; ++i) {
      const auto at = images[i].find("\"detail\":\"");
      // The offset 10 is the length of "detail":" so the substring is the first three letters of
      // the detail value; "-" stands for no detail key.
      details.insert(at == std::string::npos ? "-" : images[i].substr(at + 10, 3));
    }
    EXPECT_EQ(details, (std::multiset<std::string>{"-", "aut", "low", "hig"}));
  }
  const auto files = draw(R"({"type":"file"})", 8, 16);
  std::set<std::vector<bool>> combinations;
  for (const auto& f : files) {
    // Each file draw is reduced to which of the four keys file_data, file_id, filename and
    // file_url it holds.
    combinations.insert(
        {f.find("file_data") != std::string::npos, f.find("file_id") != std::string::npos,
         f.find("filename") != std::string::npos, f.find("file_url") != std::string::npos});
  }
  // Sixteen distinct combinations in sixteen draws means each of the 2^4 presence patterns appears
  // exactly once.
  EXPECT_EQ(combinations.size(), 16u);
  // The pattern with no keys appears as an empty file object exactly once.
  EXPECT_EQ(std::count(files.begin(), files.end(), R"({"type":"file","file":{}})"), 1);
  const auto audio = draw(R"({"type":"audio"})", 9, 2);
  // Comparing the two "not found" flags with NE means exactly one of the two audio draws has the
  // wav format.
  EXPECT_NE(audio[0].find("\"format\":\"wav\"") == std::string::npos,
            audio[1].find("\"format\":\"wav\"") == std::string::npos);
  const auto video = draw(R"({"type":"video"})", 9, 2);
  // video[0] occurs once in a window of two draws, so the two video draws differ.
  EXPECT_EQ(run(video, 0, 2).count(video[0]), 1u);
  EXPECT_NE(video[0].substr(0, 20), video[1].substr(0, 20));  // both part kinds
}

TEST(ExampleInputs, RandomValuesStayInTheirRanges) {
  ex::Rng g = ex::Rng::seed_from_u64(10);
  for (int i = 0; i < 200; ++i) {
    // Random strings have 1 to 32 characters, all lowercase ASCII letters.
    const std::string s = ex::string::random_string(g);
    ASSERT_GE(s.size(), 1u);
    ASSERT_LE(s.size(), 32u);
    ASSERT_TRUE(std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
  }
  // Unbounded integers cycle through three variants, so each aligned block of three, once sorted,
  // holds one value in [-100, -1], exactly 0, and one value in [1, 100].
  const auto integers = draw(R"({"type":"integer"})", 11, 300);
  for (size_t start = 0; start < integers.size(); start += 3) {
    std::vector<long> run_values;
    for (size_t i = start; i < start + 3; ++i) run_values.push_back(std::stol(integers[i]));
    std::sort(run_values.begin(), run_values.end());
    ASSERT_GE(run_values[0], -100);
    ASSERT_LE(run_values[0], -1);
    ASSERT_EQ(run_values[1], 0);
    ASSERT_GE(run_values[2], 1);
    ASSERT_LE(run_values[2], 100);
  }
  // For [0, 1] each sorted block of three is the bound 0, a random value below 1, and the bound 1.
  const auto numbers = draw(R"({"type":"number","minimum":0,"maximum":1})", 12, 300);
  for (size_t start = 0; start < numbers.size(); start += 3) {
    std::vector<double> run_values;
    for (size_t i = start; i < start + 3; ++i) run_values.push_back(std::stod(numbers[i]));
    std::sort(run_values.begin(), run_values.end());
    ASSERT_EQ(run_values[0], 0.0);
    ASSERT_LT(run_values[1], 1.0);
    ASSERT_EQ(run_values[2], 1.0);
  }
  // Bounds that leave a random range empty give the bound itself.
  EXPECT_EQ(run(draw(R"({"type":"integer","maximum":-500})", 13, 2), 0, 2),
            (std::multiset<std::string>{"-500", "-500"}));
  // A number keeps its decimal point in JSON, so the bound reads back as 500.0, not 500.
  EXPECT_EQ(run(draw(R"({"type":"number","minimum":500.0})", 13, 2), 0, 2),
            (std::multiset<std::string>{"500.0", "500.0"}));
}

TEST(ExampleInputs, ArraysAndAnyOf) {
  // Boolean items contain no commas, so one comma per value means exactly two items.
  const auto pairs =
      draw(R"({"type":"array","items":{"type":"boolean"},"minItems":2,"maxItems":2})", 14, 6);
  for (const auto& p : pairs) {
    EXPECT_EQ(std::count(p.begin(), p.end(), ','), 1) << p;
  }
  const auto lengths =
      draw(R"({"type":"array","items":{"type":"integer","minimum":7,"maximum":7}})", 15, 3);
  EXPECT_EQ(run(lengths, 0, 3),
            (std::multiset<std::string>{"[]", "[7,7,7,7,7]", "[7,7,7,7,7,7,7,7,7,7]"}));
  const auto any = draw(R"({"anyOf":[{"type":"boolean"},{"type":"image"}]})", 16, 16);
  for (size_t start : {0, 8}) {
    // Each block of eight anyOf draws gives the boolean alternative four slots, and the image
    // alternative the other four.
    const auto values = run(any, start, 8);
    EXPECT_EQ(values.count("true") + values.count("false"), 4u);
  }
}

TEST(ExampleInputs, SeedDetermines) {
  const std::string_view schema =
      R"({"type":"object","properties":{"xs":{"type":"array","items":{"anyOf":[{"type":"string"},
          {"type":"number"},{"type":"file"}]}},"n":{"type":"integer"}},"required":["xs"]})";
  // The same seed gives the same 50 values, even through nested arrays, anyOf and optional
  // properties; another seed gives a different list.
  EXPECT_EQ(draw(schema, 42, 50), draw(schema, 42, 50));
  EXPECT_NE(draw(schema, 42, 50), draw(schema, 43, 50));
}

TEST(ExampleInputs, ValuesWithoutAValueEndTheSequence) {
  // A required property, or an array item, that can never have a value makes
  // the whole input impossible.
  const std::string_view required =
      R"({"type":"object","properties":{"a":{"anyOf":[]},"b":{"type":"boolean"}},
          "required":["a","b"]})";
  // The count is still 2, coming from b, even though no value can be built while the required a
  // has no variants.
  EXPECT_EQ(count(required), 2u);
  EXPECT_EQ(draw(required, 1, 2), (std::vector<std::string>{"<absent>", "<absent>"}));
  const auto schema = functions_test::read<InputSchema>(required);
  // A Generator limited to the count of 2 gives nothing on its first next(); it does not return
  // the two draws.
  ex::Generator limited(schema, ex::Rng::seed_from_u64(1), 2);
  EXPECT_FALSE(limited.next());
  // An optional one is only left out.
  EXPECT_EQ(draw(R"({"type":"object","properties":{"a":{"anyOf":[]}}})", 1, 2),
            (std::vector<std::string>{"{}", "{}"}));
}

TEST(ExampleInputs, GeneratorStopsAtItsCount) {
  const auto schema = functions_test::read<InputSchema>(R"({"type":"string","enum":["x","y"]})");
  // The third argument caps how many values the generator gives: two values, then none.
  ex::Generator gen(schema, ex::Rng::seed_from_u64(3), 2);
  EXPECT_TRUE(gen.next());
  EXPECT_TRUE(gen.next());
  EXPECT_FALSE(gen.next());
}

TEST(ExampleInputs, PlanBoundsGeneration) {
  std::string deep = R"({"type":"boolean"})";
  for (int i = 0; i < 8; ++i) deep = R"({"type":"array","items":)" + deep + "}";
  std::string wide_any = R"({"type":"boolean"})";
  // Forty anyOf levels, each adding a file alternative next to the nested one.
  for (int i = 0; i < 40; ++i) wide_any = R"({"anyOf":[)" + wide_any + R"(,{"type":"file"}]})";
  // One item of 100000 characters repeated at least 1000 times.
  const std::string long_enum =
      R"({"type":"array","minItems":1000,"items":{"type":"string","enum":[")" +
      std::string(100000, 'x') + R"("]}})";
  const struct {
    std::string schema;
    bool fits;
    uint64_t drawn;
  } rows[] = {
      {R"({"type":"boolean"})", true, 2},
      {R"({"type":"array","items":{"type":"boolean"},"minItems":1000000000000})", false, 0},
      {R"({"type":"object","properties":{"a":)" + deep + "}}", false, 0},
      {wide_any, false, 0},
      {long_enum, false, 0},
      // Many distinct inputs, each small: capped at the input limit.
      {R"({"type":"array","items":{"type":"string","enum":[)" +
           [] {
             std::string e;
             for (int i = 0; i < 500; ++i) e += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
             return e;
           }() +
           "]}}",
       true, ex::kMaxExampleInputs},
      // Few but large inputs: capped by their size.
      {R"({"type":"array","minItems":900,"items":{"type":"string","enum":[")" +
           std::string(10000, 'y') + R"(","z"]}})",
       true, 1},
  };
  for (const auto& row : rows) {
    const auto schema = functions_test::read<InputSchema>(row.schema);
    // plan returns whether the schema fits and how many inputs would be drawn; every row with fits
    // false draws 0.
    const ex::Plan plan = ex::plan(schema);
    // Only the first 200 characters are printed because some schemas in the table are very long.
    EXPECT_EQ(plan.fits, row.fits) << row.schema.substr(0, 200);
    EXPECT_EQ(plan.drawn, row.drawn) << row.schema.substr(0, 200);
  }
}

}  // namespace
