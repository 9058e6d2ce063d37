// Invention states read from buffered content (as a recursive invention
// entry hands them down), written back, and drawn.
#include "src/functions/inventions/state/state.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lib/rand/seed.hpp"
#include "lib/record/random.hpp"
#include "tests/cpp/record_tables.hpp"

namespace {

using functions::inventions::state::State;
using record_tables::round_trip;

// The seven parameters every state kind shares, spliced into both inputs and expected outputs.
constexpr std::string_view kParams =
    R"("depth":1,"min_branch_width":2,"max_branch_width":3,"min_leaf_width":4,"max_leaf_width":5,"name":"n","spec":"s")";

// Rows own their texts: most are built around the parameters.
struct Case {
  // Built strings, unlike the string_view rows of the other tables.
  std::string input;
  std::string expected;
};

// Writes the type first, then members, then the parameters. Members must end with a comma because
// the parameters follow directly: state("2") gives {"type":2,"depth":1,...}.
std::string state(std::string_view type, std::string_view members = "") {
  return "{\"type\":" + std::string(type) + "," + std::string(members) + std::string(kParams) + "}";
}

// The type may be a name or an index from 0 to 3; index 2 is written back as
// alpha.vector.branch.function. The index 4, a float, an unknown name, an array or a bare string
// all fail. A missing type is reported even for an empty array.
TEST(InventionState, TagForms) {
  const std::string params = std::string(kParams);
  const Case cases[] = {
      {state(R"("alpha.scalar.leaf.function")"),
       R"({"type":"alpha.scalar.leaf.function",)" + params + "}"},
      {state("2"), R"({"type":"alpha.vector.branch.function",)" + params + "}"},
      {state("4"), "error: invalid value: integer `4`, expected variant index 0 <= i < 4"},
      {state("1.5"), "error: invalid type: floating point `1.5`, expected variant identifier"},
      {state(R"("alpha.scalar.function")"),
       "error: unknown variant `alpha.scalar.function`, expected one of "
       "`alpha.scalar.branch.function`, `alpha.scalar.leaf.function`, "
       "`alpha.vector.branch.function`, `alpha.vector.leaf.function`"},
      {"{" + params + "}", "error: missing field `type`"},
      {"[]", "error: missing field `type`"},
      {R"(["alpha.vector.leaf.function",1,2,3,4,5,"n","s"])",
       "error: invalid type: sequence, expected struct AlphaVectorLeafState"},
      {R"("alpha.scalar.branch.function")",
       "error: invalid type: string \"alpha.scalar.branch.function\", expected internally tagged "
       "enum State"},
  };
  // Each case prints its input on mismatch.
  for (const Case& c : cases) EXPECT_EQ(round_trip<State>(c.input), c.expected) << c.input;
}

// Members are checked one kind at a time using the scalar branch kind. An ill-typed member is
// reported before a missing parameter, and the first missing parameter in declared order is the
// one named.
TEST(InventionState, Members) {
  const std::string scalar = R"("alpha.scalar.branch.function")";
  const std::string params = std::string(kParams);
  const Case cases[] = {
      // Own keys in declared order whatever the input order; null is absent;
      // checker_seed is read but never written; an unknown-case key is ignored.
      {state(
           scalar,
           R"("readme":"r","checker_seed":5,"essay":null,"Essay":"x","tasks":[],"tasks_length":18446744073709551615,)"),
       R"({"type":"alpha.scalar.branch.function",)" + params +
           R"(,"tasks":[],"tasks_length":18446744073709551615,"readme":"r"})"},
      {state(scalar, R"("checker_seed":"5",)"), "error: invalid type: string \"5\", expected i64"},
      {state(scalar, R"("tasks_length":-1,)"), "error: invalid value: integer `-1`, expected u64"},
      // An own key fails before a missing parameter, whatever the order.
      {R"({"depth":1,"essay":5,"type":"alpha.scalar.branch.function"})",
       "error: invalid type: integer `5`, expected a string"},
      {R"({"type":"alpha.scalar.branch.function"})", "error: missing field `depth`"},
      {R"({"type":"alpha.scalar.branch.function","depth":1,"min_branch_width":2,"name":"n"})",
       "error: missing field `max_branch_width`"},
  };
  // Each case prints its input on mismatch.
  for (const Case& c : cases) EXPECT_EQ(round_trip<State>(c.input), c.expected) << c.input;
}

// The same vector.completion task is accepted under the leaf kind and rejected under the branch
// kind, whose error lists its own task variants.
TEST(InventionState, TaskItemsFollowTheKind) {
  const std::string leaf_task =
      R"("tasks":[{"type":"vector.completion","messages":{"$jmespath":"m"},"responses":[]}],)";
  // Only the opening is compared: success means the state was written, rather than an error.
  EXPECT_EQ(round_trip<State>(state(R"("alpha.scalar.leaf.function")", leaf_task)).substr(0, 7),
            "{\"type\"");
  EXPECT_EQ(round_trip<State>(state(R"("alpha.scalar.branch.function")", leaf_task)),
            "error: unknown variant `vector.completion`, expected `alpha.scalar.function` or "
            "`placeholder.alpha.scalar.function`");
}

// An empty source draws the same state that State{} writes.
TEST(InventionState, DrawsAndDefault) {
  rng::Unstructured empty(std::span<const uint8_t>{});
  auto drawn = record::draw<State>(empty);
  ASSERT_TRUE(drawn.ok());
  const std::string default_form =
      R"({"type":"alpha.scalar.branch.function","depth":0,"min_branch_width":0,"max_branch_width":0,"min_leaf_width":0,"max_leaf_width":0,"name":"","spec":""})";
  EXPECT_EQ(record::to_json(drawn.value()), default_form);
  EXPECT_EQ(record::to_json(State{}), default_form);

  // The same bytes give the same state; checker_seed is drawn although never
  // written, and stays within the signed 32-bit range.
  bool seen_seed = false;
  // For 64 seeds, two sources over the same bytes must draw identical states.
  for (int64_t seed = 0; seed < 64; ++seed) {
    const auto bytes = rng::seed_to_bytes(seed);
    rng::Unstructured a(bytes), b(bytes);
    auto x = record::draw<State>(a);
    auto y = record::draw<State>(b);
    ASSERT_TRUE(x.ok() && y.ok());
    EXPECT_EQ(record::to_json(x.value()), record::to_json(y.value()));
    std::visit(
        [&](const auto& kind) {
          // tasks_length, when drawn, stays within 32 unsigned bits.
          EXPECT_LE(kind.tasks_length.value_or(0), UINT32_MAX);
          if (!kind.checker_seed) return;
          seen_seed = true;
          EXPECT_GE(*kind.checker_seed, INT32_MIN);
          EXPECT_LE(*kind.checker_seed, INT32_MAX);
        },
        x.value().value);
    // However it is drawn, checker_seed never reaches the written form.
    EXPECT_EQ(record::to_json(x.value()).find("checker_seed"), std::string::npos);
  }
  // At least one draw must carry checker_seed, so the range checks above really ran.
  EXPECT_TRUE(seen_seed);
}

}  // namespace
