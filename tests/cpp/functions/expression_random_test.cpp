/*
 * Checks how random_expression and random_slot turn bytes read through rng::Unstructured into
 * expressions and slots, pinning the words where a choice flips and what an empty byte stream
 * yields. le32 packs words into bytes, and draw renders a drawn expression as JSON, or "error"
 * when the draw fails.
 */
#include "src/functions/expression/expression_random.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using functions::expression::expression::random_expression;
using functions::expression::expression::random_slot;

// Writes each word low byte first, e.g. 0x55555556 becomes the bytes 56 55 55 55.
std::vector<uint8_t> le32(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> out;
  for (uint32_t w : words) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
  }
  return out;
}

std::string draw(std::vector<uint8_t> bytes) {
  rng::Unstructured u(bytes);
  auto e = random_expression(u);
  return e.ok() ? record::to_json(e.value()) : "error";
}

TEST(RandomExpression, KindAndSpecialDraws) {
  // 3x just below 2^32 is still "$jmespath"; the next x is "$starlark".
  EXPECT_EQ(draw(le32({0x55555555})), R"({"$jmespath":""})");
  EXPECT_EQ(draw(le32({0x55555556})), R"({"$starlark":""})");
  // A kind word of 0xFFFFFFFF picks $special. The second word then picks the special: 0 gives
  // input, and the largest word gives input_items_optional_context_merge.
  EXPECT_EQ(draw(le32({0xFFFFFFFF, 0})), R"({"$special":"input"})");
  EXPECT_EQ(draw(le32({0xFFFFFFFF, 0xFFFFFFFF})),
            R"({"$special":"input_items_optional_context_merge"})");
  EXPECT_EQ(draw({}), R"({"$jmespath":""})");
}

TEST(RandomExpression, SlotAlternatives) {
  auto text = [](rng::Unstructured& u) -> rng::BuildResult<std::string> { return u.string(); };
  // The first word splits at its midpoint: 0x7FFFFFFF still draws an expression, and 0x80000000
  // draws a plain value.
  for (auto [word, expression] : {std::pair{0x7FFFFFFFu, true}, std::pair{0x80000000u, false}}) {
    auto bytes = le32({word, 0});
    rng::Unstructured u(bytes);
    auto slot = random_slot<std::string>(u, text);
    ASSERT_TRUE(slot.ok());
    EXPECT_EQ(slot.value().is_expression(), expression) << word;
  }
  std::vector<uint8_t> empty;
  rng::Unstructured u(empty);
  auto slot = random_slot<std::string>(u, text);
  ASSERT_TRUE(slot.ok());
  EXPECT_EQ(record::to_json(slot.value()), R"({"$jmespath":""})");
}

}  // namespace
