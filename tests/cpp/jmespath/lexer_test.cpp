/*
 * Drives the lexer token by token over an expression and checks what it produces. The `lex` helper
 * seeds an Ast with the text and a work meter, then collects each token's kind and payload until
 * kEof or the first error. The tests check token kinds, and payloads decoded into the Ast:
 * identifier strings, numbers, raw strings and JSON literals. They also check byte offsets, parse
 * errors with their reasons and offsets, and the refusal of an over-deep JSON literal.
 */
#include "lib/jmespath/lexer.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "lib/jmespath/interpreter.hpp"

namespace jmespath {
namespace {

// All tokens of `text` (without the final kEof), or the error.
struct Lexed {
  // Kinds are kept apart from the full tokens so that a table can compare them against a plain
  // list.
  std::vector<Tok> types;
  std::vector<Token> tokens;
  // Identifier and literal tokens hold indexes into this Ast, so reading a payload needs this same
  // Ast.
  Ast ast;
  // Set by the first failing token; tokens lexed before it stay in the vectors.
  std::optional<Error> error;
};

Lexed lex(std::string_view text) {
  Lexed out;
  // The Ast's string store starts with the expression text, and its size is recorded before any
  // token is lexed.
  out.ast.strings.assign(text);
  out.ast.text_size = static_cast<uint32_t>(text.size());
  base::WorkMeter meter(kMaxSteps, kWorkRates);
  Lexer lexer(text, out.ast, meter);
  for (;;) {
    auto t = lexer.next();
    if (!t.ok()) {
      out.error = t.error();
      return out;
    }
    // kEof ends the loop without being recorded, so an empty text yields empty vectors.
    if (t->type == Tok::kEof) return out;
    out.types.push_back(t->type);
    out.tokens.push_back(*t);
  }
}

TEST(LexerTest, TokenTypes) {
  struct Case {
    const char* text;
    std::vector<Tok> expected;
  };
  using T = Tok;
  // Each case lists kinds in order. "| ||" gives kPipe then kOr, so the longest operator wins at
  // each position, and a lone '&' is kExpref, not a half of '&&'.
  const Case cases[] = {
      {"foo.bar", {T::kUnquotedIdentifier, T::kDot, T::kUnquotedIdentifier}},
      {"a[] [? [ ] [*]",
       {T::kUnquotedIdentifier, T::kFlatten, T::kFilter, T::kLbracket, T::kRbracket, T::kLbracket,
        T::kStar, T::kRbracket}},
      {"| || & && ! !=", {T::kPipe, T::kOr, T::kExpref, T::kAnd, T::kNot, T::kNe}},
      {"< <= > >= ==", {T::kLt, T::kLte, T::kGt, T::kGte, T::kEq}},
      {"{a:@,}()",
       {T::kLbrace, T::kUnquotedIdentifier, T::kColon, T::kAt, T::kComma, T::kRbrace, T::kLparen,
        T::kRparen}},
      {"-12 0 7", {T::kNumber, T::kNumber, T::kNumber}},
      {"\"q\" 'raw' `1`", {T::kQuotedIdentifier, T::kLiteral, T::kLiteral}},
      {" \t\r\n_a9", {T::kUnquotedIdentifier}},
      {"", {}},
  };
  for (const auto& c : cases) {
    Lexed l = lex(c.text);
    ASSERT_FALSE(l.error) << c.text << ": " << l.error->reason;
    EXPECT_EQ(l.types, c.expected) << c.text;
  }
}

TEST(LexerTest, Payloads) {
  Lexed l = lex("foo \"a\\u00e9\\ud83d\\ude00\\n\" -42 'it\\'s \\z' `{\"b\": 1, \"a\": [2.5]}`");
  ASSERT_FALSE(l.error);
  ASSERT_EQ(l.tokens.size(), 5u);
  EXPECT_EQ(l.ast.string(l.tokens[0].a, l.tokens[0].b), "foo");
  EXPECT_EQ(l.ast.string(l.tokens[1].a, l.tokens[1].b), "a\xC3\xA9\xF0\x9F\x98\x80\n");
  EXPECT_EQ(l.tokens[2].number, -42);
  // Raw strings unescape only \' and keep every other backslash.
  EXPECT_EQ(l.ast.literals[l.tokens[3].a].as_string(), "it's \\z");
  // A literal token's `a` indexes ast.literals; the JSON object's keys come back sorted, and 1 is
  // read as u64 while 2.5 is read as f64.
  const Value& obj = l.ast.literals[l.tokens[4].a];
  ASSERT_TRUE(obj.is_object());
  EXPECT_EQ(obj.as_object()[0].key, "a");  // sorted
  EXPECT_EQ(obj.as_object()[1].value.type(), Type::kU64);
  EXPECT_EQ(obj.as_object()[0].value.as_array()[0].type(), Type::kF64);
  // Token offsets are bytes into the text.
  EXPECT_EQ(l.tokens[2].start, 28u);
}

TEST(LexerTest, EscapedBacktickInLiteral) {
  // Inside backticks, \` stands for a backtick, so the JSON read is "a`b"; it is the first
  // literal, at index 0.
  Lexed l = lex("`\"a\\`b\"`");
  ASSERT_FALSE(l.error);
  EXPECT_EQ(l.ast.literals[0].as_string(), "a`b");
}

TEST(LexerTest, Errors) {
  struct Case {
    const char* text;
    const char* reason;
    size_t offset;
  };
  // Offsets point at the failing spot. The '=' is at 2 in "a = b", a bad escape at its backslash,
  // a lone high surrogate after 'a' at 2, and every JSON literal error at 0, the opening backtick.
  const Case cases[] = {
      {"a = b", "Expected '==' but found '='", 2},
      {"a # b", "Unknown character '#'", 2},
      {"a \xE2\x9C\x93", "Unknown character '\xE2\x9C\x93'", 2},
      {"\"abc", "Unclosed delimiter '\"'", 0},
      {"x 'abc", "Unclosed delimiter \"'\"", 2},
      {"`1", "Unclosed delimiter '`'", 0},
      {"`{`", "Invalid JSON literal: expected a string key", 0},
      {"``", "Invalid JSON literal: expected a JSON value", 0},
      {"`1 2`", "Invalid JSON literal: unexpected text after the JSON value", 0},
      {"\"\\u\"", "Invalid escape in quoted identifier", 1},
      {"a.\"\"", "Empty quoted identifier", 2},
      {"\"a\\ud800\"", "Invalid escape in quoted identifier", 2},
      {"\"\\x\"", "Invalid escape in quoted identifier", 1},
      {"- 1", "Expected a digit after '-'", 0},
      {"99999999999999999999", "Number out of range", 0},
  };
  for (const auto& c : cases) {
    Lexed l = lex(c.text);
    ASSERT_TRUE(l.error) << c.text;
    EXPECT_EQ(l.error->reason, c.reason) << c.text;
    EXPECT_EQ(l.error->offset, c.offset) << c.text;
    EXPECT_EQ(l.error->kind, ErrorKind::kParse);
  }
}

TEST(LexerTest, DeepLiteralIsRefused) {
  // 10,000 nested brackets must be reported as a depth error rather than recursed through.
  std::string deep = "`" + std::string(10000, '[') + std::string(10000, ']') + "`";
  Lexed l = lex(deep);
  ASSERT_TRUE(l.error);
  EXPECT_EQ(l.error->reason, "Invalid JSON literal: literal nested too deeply");
}

}  // namespace
}  // namespace jmespath
