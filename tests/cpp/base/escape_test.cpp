#include "lib/base/escape.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace base::escape {
namespace {

TEST(EscapeTest, JsonUnicodeEscapes) {
  struct Case {
    std::string_view text;
    UnicodeEscape result;
    char32_t cp;
    size_t read;  // bytes read on success
  };
  // A single escape reads 6 bytes and a surrogate pair reads 12, while trailing text such as "x"
  // is left alone. Every failure reads 0. kBadHex covers short or non-hex digits, including in the
  // second half of a pair. kLoneSurrogate covers a low half alone, a high half at the end, and a
  // high half followed by other text or by a non-surrogate escape.
  const Case cases[] = {
      {R"(\u0041)", UnicodeEscape::kOk, 0x41, 6},
      {R"(\u00e9x)", UnicodeEscape::kOk, 0xE9, 6},
      {R"(\ud83d\ude00)", UnicodeEscape::kOk, 0x1F600, 12},
      {R"(\u12)", UnicodeEscape::kBadHex, 0, 0},
      {R"(\u12G4)", UnicodeEscape::kBadHex, 0, 0},
      {R"(\ud83d\uZZZZ)", UnicodeEscape::kBadHex, 0, 0},
      {R"(\ude00)", UnicodeEscape::kLoneSurrogate, 0, 0},
      {R"(\ud83d)", UnicodeEscape::kLoneSurrogate, 0, 0},
      {R"(\ud83dx\ude00)", UnicodeEscape::kLoneSurrogate, 0, 0},
      {R"(\ud83d\u0041)", UnicodeEscape::kLoneSurrogate, 0, 0},
  };
  for (const Case& c : cases) {
    // The reader works on unsigned bytes, so the text's chars are viewed as such.
    const auto* begin = reinterpret_cast<const unsigned char*>(c.text.data());
    const unsigned char* p = begin;
    char32_t cp = 0;
    EXPECT_EQ(read_json_unicode(p, begin + c.text.size(), cp), c.result) << c.text;
    EXPECT_EQ(static_cast<size_t>(p - begin), c.read) << c.text;
    if (c.result == UnicodeEscape::kOk) {
      EXPECT_EQ(cp, c.cp) << c.text;
    }
  }
}

TEST(EscapeTest, EachFormatHasItsOwnLetters) {
  // A table is built from the letters it accepts: here the quote itself maps to itself, and the
  // double quote does not.
  constexpr LetterEscapes kQuoted{"nt'"};
  EXPECT_EQ(kJsonEscapes['n'], '\n');
  EXPECT_EQ(kJsonEscapes['/'], '/');
  EXPECT_EQ(kJsonEscapes['v'], -1);
  EXPECT_EQ(kJsonEscapes['\''], -1);
  // Bytes above 0x7F also index the table, and none of them is an escape.
  EXPECT_EQ(kJsonEscapes[0xC3], -1);
  EXPECT_EQ(kQuoted['\''], '\'');
  EXPECT_EQ(kQuoted['"'], -1);
}

}  // namespace
}  // namespace base::escape
