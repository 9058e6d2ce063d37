// Task profiles read from buffered content and written back, and drawn from
// hand-made buffers.
#include "src/functions/profile.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "src/random_values.hpp"
#include "tests/cpp/functions/test_support.hpp"

namespace {

using functions::profile::InlineTasksProfile;
using functions::profile::TaskProfile;
using functions_test::Case;
using functions_test::round_trip;

constexpr std::string_view kNoProfile =
    "error: data did not match any variant of untagged enum TaskProfile";

TEST(TaskProfile, ReadAndWritten) {
  const Case cases[] = {
      {"{}", "{}"},
      {R"({"remote":"mock","name":"p"})", R"({"remote":"mock","name":"p"})"},
      {R"({"remote":"github","owner":"o"})", "{}"},
      {R"({"tasks":[]})", R"({"tasks":[]})"},
      {R"({"tasks":[],"weights":null})", R"({"tasks":[]})"},
      {R"({"tasks":[{},{"tasks":[{"remote":"mock","name":"q"}]}],"weights":[0.5,1]})",
       R"({"tasks":[{},{"tasks":[{"remote":"mock","name":"q"}]}],"weights":[0.5,1.0]})"},
      {R"({"tasks":5})", "{}"},
      {R"({"tasks":[],"remote":"mock","name":"p"})", R"({"remote":"mock","name":"p"})"},
      {R"({"tasks":[],"agents":[]})", R"({"tasks":[]})"},
      {R"({"agents":[]})", R"({"agents":[]})"},
      {R"({"unknown":[1,2]})", "{}"},
      {R"("text")", kNoProfile},
      {"3", kNoProfile},
      {"true", kNoProfile},
      {"null", kNoProfile},
      {"[]", kNoProfile},
  };
  for (const Case& c : cases) EXPECT_EQ(round_trip<TaskProfile>(c.input), c.expected) << c.input;
}

TEST(InlineTasksProfile, ReadDirectly) {
  EXPECT_EQ(round_trip<InlineTasksProfile>(R"({"weights":null})"), "error: missing field `tasks`");
  EXPECT_EQ(round_trip<InlineTasksProfile>(R"({"tasks":["x"]})"), kNoProfile);
  EXPECT_EQ(round_trip<InlineTasksProfile>(R"({"tasks":[],"other":1})"), R"({"tasks":[]})");
}

TEST(TaskProfile, RandomFromHandMadeBuffers) {
  auto drawn = [](std::vector<uint8_t> bytes) {
    rng::Unstructured u(bytes);
    auto r = TaskProfile::random(u);
    return r.ok() ? record::to_json(r.value()) : std::string("error");
  };
  // Used up: a placeholder; an inline tasks profile with nothing in it.
  EXPECT_EQ(drawn({}), "{}");
  std::vector<uint8_t> none;
  rng::Unstructured u(none);
  auto inline_profile = record::draw<InlineTasksProfile>(u);
  ASSERT_TRUE(inline_profile.ok());
  EXPECT_EQ(record::to_json(inline_profile.value()), R"({"tasks":[]})");
  // Booleans choose: true an inline tasks profile (here with one placeholder
  // task and no weights), false then true a locator, false twice a placeholder.
  EXPECT_EQ(drawn({1, 1, 0, 0, 0, 0}), R"({"tasks":[{}]})");
  EXPECT_EQ(drawn({0, 1, 0, 0, 0, 0}).substr(0, 18), R"({"remote":"github")");
  EXPECT_EQ(drawn({0, 0}), "{}");
}

}  // namespace
