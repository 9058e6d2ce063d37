// Profile computation records: the chunk drawn from a used-up byte source
// and the fitting statistics' draws and reading.
#include <gtest/gtest.h>

#include <vector>

#include "lib/rand/unstructured.hpp"
#include "lib/record/record.hpp"
#include "src/functions/profiles/computations/response/unary/function_profile_computation.hpp"
#include "src/random_values.hpp"
#include "tests/cpp/record_tables.hpp"

namespace {

namespace response = functions::profiles::computations::response;

// With no bytes, the chunk has an empty id and empty executions, created 0 and a null function.
TEST(ProfileComputationRandom, UsedUpSourceGivesTheMinimalChunk) {
  const std::vector<uint8_t> none;
  rng::Unstructured u(none);
  auto chunk = record::draw<
      response::streaming::function_profile_computation_chunk::FunctionProfileComputationChunk>(u);
  ASSERT_TRUE(chunk.ok());
  EXPECT_EQ(record::to_json(chunk.value()),
            R"({"id":"","executions":[],"created":0,"function":null,)"
            R"("object":"function.profile.computation.chunk"})");
}

// The expected counters are all 16-bit values, with executions and starts at 0xffff, the 16-bit
// maximum.
TEST(FittingStats, CountersAreSixteenBitDraws) {
  const std::vector<uint8_t> bytes = {0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 2, 3, 4, 5, 6};
  rng::Unstructured u(bytes);
  auto stats = record::draw<response::fitting_stats::FittingStats>(u);
  ASSERT_TRUE(stats.ok());
  EXPECT_EQ(stats.value().executions, 0xffffu);
  EXPECT_EQ(stats.value().starts, 0xffffu);
  EXPECT_EQ(stats.value().rounds, 0x0201u);
  EXPECT_EQ(stats.value().errors, 0x0403u);
  // The integer loss is written as 1.0, and the unknown key "x" is dropped.
  EXPECT_EQ(record_tables::round_trip<response::fitting_stats::FittingStats>(
                R"({"loss":1,"executions":0,"starts":0,"rounds":0,"errors":0,"x":[]})"),
            R"({"loss":1.0,"executions":0,"starts":0,"rounds":0,"errors":0})");
}

}  // namespace
