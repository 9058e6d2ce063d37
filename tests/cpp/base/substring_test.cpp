// The substring searcher against the obvious search, and its linear time on
// the inputs that make the obvious search quadratic.
#include "lib/base/substring.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/cpp/cpu_time.hpp"

namespace base {
namespace {

using Dir = Searcher::Direction;

size_t naive_find(std::string_view text, std::string_view needle, size_t from) {
  for (size_t p = from; p + needle.size() <= text.size(); ++p) {
    if (text.substr(p, needle.size()) == needle) return p;
  }
  return Searcher::npos;
}

size_t naive_rfind(std::string_view text, std::string_view needle, size_t end) {
  for (size_t p = end + 1; p-- > 0;) {
    if (p + needle.size() <= end && text.substr(p, needle.size()) == needle) return p;
  }
  return Searcher::npos;
}

// Every needle of up to 8 bytes over {a, b} (periodic and not, every
// critical factorisation) in random texts over the same bytes, from every
// start and end.
TEST(Substring, AgreesWithTheObviousSearch) {
  std::mt19937 rng(7);
  for (size_t len = 1; len <= 8; ++len) {
    for (uint32_t bits = 0; bits < (1u << len); ++bits) {
      std::string needle;
      for (size_t i = 0; i < len; ++i) needle += (bits >> i) & 1 ? 'b' : 'a';
      Searcher forward(needle, Dir::kForward);
      Searcher backward(needle, Dir::kBackward);
      for (int round = 0; round < 6; ++round) {
        std::string text;
        size_t n = rng() % 40;
        // Mostly one byte, so that near-matches abound.
        for (size_t i = 0; i < n; ++i) text += rng() % 4 == 0 ? 'b' : 'a';
        if (round % 2) text.insert(rng() % (n + 1), needle);
        for (size_t at = 0; at <= text.size(); ++at) {
          ASSERT_EQ(forward.find(text, at), naive_find(text, needle, at))
              << "needle " << needle << " text " << text << " from " << at;
          ASSERT_EQ(backward.rfind(text, at), naive_rfind(text, needle, at))
              << "needle " << needle << " text " << text << " end " << at;
        }
      }
    }
  }
}

// Random needles of up to 24 bytes over three letters, cut from the text
// itself half of the time.
TEST(Substring, AgreesOnRandomNeedles) {
  std::mt19937 rng(11);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (size_t i = 0, n = rng() % 64; i < n; ++i) text += static_cast<char>('a' + rng() % 3);
    std::string needle;
    if (round % 2 && !text.empty()) {
      size_t at = rng() % text.size();
      needle = text.substr(at, 1 + rng() % 24);
    } else {
      for (size_t i = 0, n = 1 + rng() % 24; i < n; ++i)
        needle += static_cast<char>('a' + rng() % 3);
    }
    Searcher forward(needle, Dir::kForward);
    Searcher backward(needle, Dir::kBackward);
    size_t at = rng() % (text.size() + 1);
    ASSERT_EQ(forward.find(text, at), naive_find(text, needle, at)) << needle << " in " << text;
    ASSERT_EQ(backward.rfind(text, at), naive_rfind(text, needle, at)) << needle << " in " << text;
  }
}

TEST(Substring, BytesAboveAsciiAndLongNeedles) {
  const std::string text = "x\xc3\xa9y\xff\x80\xc3\xa9y\xff\x80z";
  Searcher f("\xc3\xa9y\xff", Dir::kForward);
  Searcher b("\xc3\xa9y\xff", Dir::kBackward);
  EXPECT_EQ(f.find(text), 1u);
  EXPECT_EQ(f.find(text, 2), 6u);
  EXPECT_EQ(b.rfind(text, text.size()), 6u);
  EXPECT_EQ(b.rfind(text, 9), 1u);
  std::string needle(300, 'q');
  needle[150] = 'r';
  const std::string hay = std::string(1000, 'q') + needle + "qq";
  EXPECT_EQ(Searcher(needle, Dir::kForward).find(hay), 1000u);
  EXPECT_EQ(Searcher(needle, Dir::kBackward).rfind(hay, hay.size()), 1000u);
  EXPECT_EQ(Searcher(needle, Dir::kBackward).rfind(hay, hay.size() - 3), Searcher::npos);
}

TEST(Substring, WorstCasesStayLinear) {
  const std::string text(size_t{1} << 23, 'a');
  const std::string half(size_t{1} << 22, 'a');
  const struct {
    std::string needle;
  } cases[] = {{half + "b"}, {"b" + half}, {half.substr(0, 1000) + "b" + half.substr(0, 1000)}};
  // Quadratic work here would take hours; linear work, a few milliseconds.
  const double start = test_support::thread_cpu_seconds();
  for (const auto& c : cases) {
    EXPECT_EQ(Searcher(c.needle, Dir::kForward).find(text), Searcher::npos);
    EXPECT_EQ(Searcher(c.needle, Dir::kBackward).rfind(text, text.size()), Searcher::npos);
  }
  EXPECT_LT(test_support::thread_cpu_seconds() - start, test_support::cpu_allowance(1.0));
}

}  // namespace
}  // namespace base
