// The random-instance builder: draws on hand-made buffers, the exhausted
// buffer, strings, and the recursion guard.
#include "lib/rand/unstructured.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using rng::BuildError;
using rng::BuildResult;
using rng::Unstructured;

using Bytes = std::vector<uint8_t>;

// Numbers are read little-endian. When fewer bytes are left than the width, those left fill the
// low end and the rest are zero; after the end, every draw is zero.
TEST(Unstructured, NumbersAreLittleEndianWithMissingBytesAsZero) {
  const Bytes b = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xFF};
  Unstructured u(b);
  EXPECT_EQ(u.u32(), 0x04030201u);
  EXPECT_EQ(u.u16(), 0x0605u);
  EXPECT_EQ(u.u32(), 0xFFu);  // one byte left: the low byte
  EXPECT_TRUE(u.is_empty());
  EXPECT_EQ(u.u32(), 0u);
  EXPECT_EQ(u.u16(), 0u);
  EXPECT_EQ(u.u8(), 0u);
  EXPECT_EQ(u.i32(), 0);
  EXPECT_EQ(std::bit_cast<uint32_t>(u.f32()), 0u);

  // FF FF FF FF as i32 is -1 in two's complement; the next four bytes read as 0x7FC00000, which
  // the test expects to be a NaN.
  const Bytes neg = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x7F};
  Unstructured v(neg);
  EXPECT_EQ(v.i32(), -1);
  EXPECT_TRUE(std::isnan(v.f32()));
}

// Each boolean takes one byte and keeps only its lowest bit: 0x03 and 0xFF are true, 0x02 and 0x80
// false. An empty buffer gives false.
TEST(Unstructured, BooleansUseTheLowestBit) {
  const Bytes b = {0x03, 0x02, 0xFF, 0x80};
  Unstructured u(b);
  EXPECT_TRUE(u.boolean());
  EXPECT_FALSE(u.boolean());
  EXPECT_TRUE(u.boolean());
  EXPECT_FALSE(u.boolean());
  EXPECT_TRUE(u.is_empty());
  EXPECT_FALSE(u.boolean());
}

// choose(n) reads a 32-bit x and returns floor(x * n / 2^32). For n = 6, 0xD5555555 * 6 =
// 21474836478 is just under 5 * 2^32 = 21474836480, giving 4; 0xD5555556 gives 21474836484 and so
// 5.
TEST(Unstructured, ChoiceScalesTheWholeRange) {
  struct Case {
    uint32_t x;
    uint32_t n;
    uint32_t expected;
  };
  const Case cases[] = {
      {0x7FFFFFFF, 2, 0}, {0x80000000, 2, 1}, {0x80000000, 6, 3}, {0xD5555555, 6, 4},
      {0xD5555556, 6, 5}, {0xFFFFFFFF, 7, 6}, {0, 7, 0},          {0xFFFFFFFF, 1, 0},
      {0x40000000, 4, 1}, {0xC0000000, 4, 3},
  };
  for (const auto& c : cases) {
    // x goes in little-endian, followed by one spare byte, so that remaining() == 1 proves exactly
    // four bytes were taken.
    const Bytes b = {static_cast<uint8_t>(c.x), static_cast<uint8_t>(c.x >> 8),
                     static_cast<uint8_t>(c.x >> 16), static_cast<uint8_t>(c.x >> 24), 0x01};
    Unstructured u(b);
    EXPECT_EQ(u.choose(c.n), c.expected) << std::hex << c.x << " of " << c.n;
    EXPECT_EQ(u.remaining(), 1u);  // four bytes, even for one choice
  }
  // With one byte left, x = 255, and 255 * 6 / 2^32 floors to 0.
  const Bytes one = {0xFF};
  Unstructured u(one);
  EXPECT_EQ(u.choose(6), 0u);  // 255 from the single byte
}

// L comes off the back and is reduced modulo the buffer's length; the text is then taken from the
// front, keeping and consuming only its longest valid UTF-8 prefix. In {'a', 0xFF, 'b', 3}, L = 3
// covers three bytes, only 'a' is valid, and two bytes remain.
TEST(Unstructured, StringLengthFromTheBack) {
  struct Case {
    Bytes bytes;
    std::string expected;
    size_t remaining_after;
  };
  const Case cases[] = {
      {{}, "", 0},
      {{'x'}, "", 0},                       // one byte: consumed, empty text
      {{'a', 'b', 'c', 'd', 3}, "abc", 1},  // L = 3 mod 5
      {{'a', 'b', 'c', 'd', 7}, "ab", 2},   // L = 7 mod 5
      {{'a', 'b', 'c', 'd', 5}, "", 4},     // L = 0
      {{'a', 0xFF, 'b', 3}, "a", 2},        // stops before the invalid byte
      {{'a', 0xE2, 0x82, 3}, "a", 2},       // a sequence cut off by L
      {{0xE2, 0x82, 0xAC, 'z', 3}, "\xE2\x82\xAC", 1},
      {{0xED, 0xA0, 0x80, 3}, "", 3},        // surrogate
      {{0xC0, 0x80, 2}, "", 2},              // overlong
      {{0xF4, 0x90, 0x80, 0x80, 4}, "", 4},  // above U+10FFFF
      {{0xF0, 0x9F, 0x98, 0x80, 4}, "\xF0\x9F\x98\x80", 0},
  };
  for (const auto& c : cases) {
    Unstructured u(c.bytes);
    EXPECT_EQ(u.string(), c.expected) << testing::PrintToString(c.bytes);
    EXPECT_EQ(u.remaining(), c.remaining_after) << testing::PrintToString(c.bytes);
  }
}

TEST(Unstructured, InvalidBytesStayAtTheFront) {
  const Bytes b = {'a', 0xFF, 'b', 3};
  Unstructured u(b);
  EXPECT_EQ(u.string(), "a");
  EXPECT_EQ(u.u8(), 0xFF);
}

TEST(Unstructured, StringLengthFromTwoBytes) {
  // 257 bytes: L is the first of the last two bytes.
  Bytes b(257, 'q');
  b[255] = 10;
  b[256] = 200;
  {
    Unstructured u(b);
    EXPECT_EQ(u.string().size(), 10u);
    EXPECT_EQ(u.remaining(), 257u - 2 - 10);
  }
  // 300 bytes: (256 * 1 + 44) mod 299 = 1.
  Bytes c(300, 'q');
  c[298] = 1;
  c[299] = 44;
  {
    Unstructured u(c);
    EXPECT_EQ(u.string().size(), 1u);
  }
  // 65537 bytes: 256 * b1 + b2 unreduced, here every remaining byte.
  Bytes d(65537, 'q');
  d[65535] = 0xFF;
  d[65536] = 0xFF;
  {
    Unstructured u(d);
    // 256 * 255 + 255 = 65535, exactly the bytes left once the two length bytes are gone, so the
    // text takes all of them.
    EXPECT_EQ(u.string().size(), 65535u);
    EXPECT_TRUE(u.is_empty());
  }
  // Longer buffers: four bytes big-endian, mod (R - 3).
  Bytes e(70000, 'q');
  e[69996] = 0x00;
  e[69997] = 0x01;
  e[69998] = 0x11;
  e[69999] = 0x70;  // 0x11170 = 70000 -> 70000 mod 69997 = 3
  {
    Unstructured u(e);
    EXPECT_EQ(u.string().size(), 3u);
  }
}

// An optional first draws a boolean byte, 1 meaning present, then the value; a list draws one
// before each item and stops on 0. So 1,7 gives 7; 0 gives none; 9 is a plain byte; and
// 1,'a',1,'b',0 gives the list.
TEST(Unstructured, OptionalsAndLists) {
  const Bytes b = {1, 7, 0, 9, 1, 'a', 1, 'b', 0};
  Unstructured u(b);
  auto some = u.optional([](Unstructured& u) { return u.u8(); });
  ASSERT_TRUE(some.ok());
  EXPECT_EQ(some.value(), std::optional<uint8_t>(7));
  auto none = u.optional([](Unstructured& u) { return u.u8(); });
  EXPECT_FALSE(none.value().has_value());
  EXPECT_EQ(u.u8(), 9);
  auto items =
      u.list([](Unstructured& u) -> BuildResult<char> { return static_cast<char>(u.u8()); });
  EXPECT_EQ(items.value(), (std::vector<char>{'a', 'b'}));
  EXPECT_TRUE(u.is_empty());
  // Exhausted: absent and empty.
  EXPECT_FALSE(u.optional([](Unstructured& u) { return u.u32(); }).value().has_value());
  EXPECT_TRUE(u.list([](Unstructured& u) { return u.string(); }).value().empty());
}

// The first item succeeds and the second returns an error; the list returns that error rather than
// the items so far.
TEST(Unstructured, ListFailsWithItsItem) {
  const Bytes b = {1, 1, 1};
  Unstructured u(b);
  int calls = 0;
  auto r = u.list([&](Unstructured&) -> BuildResult<int> {
    if (++calls == 2) return base::err(BuildError::kNotEnoughData);
    return calls;
  });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(rng::error_text(r.error()),
            "There is not enough underlying raw data to construct an arbitrary instance");
}

// A record that always holds another of its kind: without the guard its
// construction would never end.
struct Chain {
  uint8_t value = 0;
  std::unique_ptr<Chain> next;
  // Each level reads a byte and recurses. With {1, 2, 3} the fourth level starts on an empty
  // buffer and raises the counter; the fifth, also on an empty buffer, is refused, and the error
  // passes back up through every level.
  static BuildResult<Chain> random(Unstructured& u) {
    return rng::with_recursion_guard<Chain>(u, [&]() -> BuildResult<Chain> {
      Chain c;
      c.value = u.u8();
      auto next = random(u);
      if (!next.ok()) return base::err(next.error());
      c.next = std::make_unique<Chain>(std::move(next).value());
      return c;
    });
  }
};

// Empty types used only to key separate recursion counters.
struct TagA {};
struct TagB {};

TEST(RecursionGuard, EndsEndlessNestingOnAnEmptyBuffer) {
  const Bytes b = {1, 2, 3};
  Unstructured u(b);
  auto r = Chain::random(u);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), BuildError::kNotEnoughData);
  EXPECT_EQ(rng::recursion_counter<Chain>(), 0u);
  Unstructured empty(std::span<const uint8_t>{});
  EXPECT_FALSE(Chain::random(empty).ok());
  EXPECT_EQ(rng::recursion_counter<Chain>(), 0u);
}

// While bytes remain, the guard leaves the counter alone. On an empty buffer it raises the counter
// for the body, refuses a nested guard of the same type whose counter is already up, and lowers it
// again on the way out.
TEST(RecursionGuard, CounterOnlyForEmptyBuffers) {
  const Bytes b = {1};
  Unstructured full(b);
  rng::recursion_counter<TagA>() = 1;  // as if an outer construction ran
  auto r = rng::with_recursion_guard<TagA>(full, [&]() -> BuildResult<int> {
    EXPECT_EQ(rng::recursion_counter<TagA>(), 1u);  // neither read nor changed
    return 5;
  });
  EXPECT_EQ(r.value(), 5);
  EXPECT_EQ(rng::recursion_counter<TagA>(), 1u);
  rng::recursion_counter<TagA>() = 0;

  Unstructured empty(std::span<const uint8_t>{});
  auto outer = rng::with_recursion_guard<TagA>(empty, [&]() -> BuildResult<int> {
    EXPECT_EQ(rng::recursion_counter<TagA>(), 1u);
    // Another type keeps its own counter.
    auto other = rng::with_recursion_guard<TagB>(empty, [] { return BuildResult<int>(2); });
    EXPECT_TRUE(other.ok());
    auto same = rng::with_recursion_guard<TagA>(empty, [] { return BuildResult<int>(3); });
    EXPECT_FALSE(same.ok());
    return base::err(same.error());
  });
  EXPECT_FALSE(outer.ok());
  EXPECT_EQ(rng::recursion_counter<TagA>(), 0u);  // lowered after a failure too
  EXPECT_EQ(rng::recursion_counter<TagB>(), 0u);
}

// The counter is restored even when the body throws and the exception passes through the guard.
TEST(RecursionGuard, LoweredWhenTheConstructionThrows) {
  Unstructured empty(std::span<const uint8_t>{});
  EXPECT_THROW((void)rng::with_recursion_guard<TagB>(
                   empty, []() -> BuildResult<int> { throw std::runtime_error("x"); }),
               std::runtime_error);
  EXPECT_EQ(rng::recursion_counter<TagB>(), 0u);
}

}  // namespace
