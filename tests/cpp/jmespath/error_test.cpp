// The exact display text of parse and runtime errors: reason, position and
// the caret line under the failing character.
#include "lib/jmespath/error.hpp"

#include <gtest/gtest.h>

#include "search_helper.hpp"

namespace jmespath {
namespace {

using testing::run;

struct TextCase {
  const char* expression;
  const char* data;
  const char* expected;  // the whole text after "ERR:"
};

TEST(ErrorTest, FullTexts) {
  const TextCase cases[] = {
      {"nope(input)", "{}",
       "Runtime error: Call to undefined function nope (line 0, column 0)\nnope(input)\n^\n"},
      {"a.nope(@)", "{\"a\": 1}",
       "Runtime error: Call to undefined function nope (line 0, column 2)\na.nope(@)\n  ^\n"},
      {"foo[8:2:0]", "{\"foo\": [1]}",
       "Runtime error: Invalid slice (line 0, column 3)\nfoo[8:2:0]\n   ^\n"},
      {"add(`1`)", "{}",
       "Runtime error: Not enough arguments: expected 2, found 1 (line 0, column "
       "0)\nadd(`1`)\n^\n"},
      {"x || abs('a')", "{}",
       "Runtime error: Argument 0 expects type number, given string (line 0, column 5)\n"
       "x || abs('a')\n     ^\n"},
      {"foo.", "{}", "Parse error: Unexpected end of expression (line 0, column 4)\nfoo.\n    ^\n"},
      // Columns count characters, not bytes: "é" and "✓" are one column each.
      {"'é✓' | nope(@)", "{}",
       "Runtime error: Call to undefined function nope (line 0, column 7)\n'é✓' | nope(@)\n       "
       "^\n"},
      // An empty text: a line feed and the caret line.
      {"", "{}", "Parse error: Unexpected end of expression (line 0, column 0)\n\n^\n"},
      // A failure on the first of two lines puts the caret line between them.
      {"foo |\n bar(@)", "{}",
       "Runtime error: Call to undefined function bar (line 1, column 1)\nfoo |\n bar(@)\n ^\n"},
      {"nope(@) |\nfoo", "{}",
       "Runtime error: Call to undefined function nope (line 0, column 0)\nnope(@) |\n^\nfoo"},
      // Failing at the end of a text that ends with a line feed.
      {"foo.\n", "{}", "Parse error: Unexpected end of expression (line 1, column 0)\nfoo.\n\n^\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.expression, c.data), std::string("ERR:") + c.expected) << c.expression;
  }
}

TEST(ErrorTest, ParseErrorsArePrefixed) {
  for (const char* text :
       {"foo[", "]", "a{", "`{`", "'abc", "\"abc", "foo[?a=b]", "#", "-", "a.1"}) {
    std::string out = run(text);
    EXPECT_EQ(out.rfind("ERR:Parse error: ", 0), 0u) << text << " -> " << out;
    EXPECT_EQ(out.back(), '\n') << text;
  }
}

TEST(ErrorTest, PositionOfCountsLinesAndCharacters) {
  EXPECT_EQ(position_of("abc", 2).column, 2u);
  EXPECT_EQ(position_of("a\nbc", 3).line, 1u);
  EXPECT_EQ(position_of("a\nbc", 3).column, 1u);
  EXPECT_EQ(position_of("\xC3\xA9x", 2).column, 1u);  // after "é"
  EXPECT_EQ(position_of("ab", 99).column, 2u);        // clamped to the end
}

}  // namespace
}  // namespace jmespath
