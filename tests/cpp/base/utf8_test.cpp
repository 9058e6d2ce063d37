/*
 * Tests UTF-8 handling. append encodes a code point, and decode reads one while advancing the
 * index it is given. first_invalid returns the offset of the first ill-formed sequence, or npos
 * when there is none. count counts code points. The cases pair each encoded length's edges with
 * its bytes, and place ill-formed input both at the start and past valid or ASCII runs.
 */
#include "lib/base/utf8.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace base::utf8 {
namespace {

TEST(Utf8Test, EncodesAndDecodesEveryLength) {
  struct Case {
    char32_t c;
    const char* bytes;
  };
  // The smallest and largest code point of each length from one to four bytes, ending at U+10FFFF.
  const Case cases[] = {
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    std::string out;
    append(c.c, out);
    EXPECT_EQ(out, c.bytes) << static_cast<uint32_t>(c.c);
    size_t i = 0;
    EXPECT_EQ(decode(out, i), c.c) << static_cast<uint32_t>(c.c);
    EXPECT_EQ(i, out.size());
    EXPECT_EQ(first_invalid(out), std::string_view::npos);
    // Each case is one code point, so the doubled text counts 2.
    EXPECT_EQ(count(out + out), 2u);
  }
}

TEST(Utf8Test, FindsTheFirstIllFormedByte) {
  struct Case {
    std::string text;
    size_t offset;
  };
  // The offset is where the bad sequence starts, not the byte that breaks it: in "x\xED\xA0\x80"
  // it is 1.
  const Case cases[] = {
      {"ab\x80", 2},            // stray continuation
      {"a\xC3", 1},             // truncated
      {"\xC0\xAF", 0},          // overlong
      {"\xE0\x80\xAF", 0},      // overlong
      {"x\xED\xA0\x80", 1},     // encoded surrogate
      {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
      {"\xC3\xA9\xFF", 2},      // after a valid sequence
      // past ASCII runs that are skipped eight bytes at a time
      {"0123456789abcdef\x80", 16},
      {"0123456789\xC3\xA9"
       "abcdefgh\xC3",
       20},
      {"01234567\xE2\x82\xAC"
       "01234567\xF0\x9F\x98",
       19},
  };
  for (const Case& c : cases) EXPECT_EQ(first_invalid(c.text), c.offset) << c.text;
}

// A lead byte without a valid continuation decodes as its own byte value and advances just one
// byte.
TEST(Utf8Test, DecodesAnIllFormedByteAsItself) {
  const std::string text = "\xC3(";
  size_t i = 0;
  EXPECT_EQ(decode(text, i), 0xC3u);
  EXPECT_EQ(i, 1u);
}

}  // namespace
}  // namespace base::utf8
