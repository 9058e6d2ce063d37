/*
 * Checks parse_ast and Expression::parse by rendering each tree as an S-expression. `dump` reads
 * the Ast's flat arrays: nodes by index, child node indexes in `a`, `b` and `c`, list entries in
 * ast.lists, integers in ast.ints, and names as ranges of ast.strings. The tables pin the tree
 * shapes of projections, filters, pipes, operators, multiselects and calls, and the text and
 * offset of syntax errors. Further tests check that deep nesting becomes a parse error, that long
 * dot chains parse, and that an Expression keeps its source text.
 */
#include "lib/jmespath/parser.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "lib/jmespath/expression.hpp"

namespace jmespath {
namespace {

// The tree as an S-expression, for compact expectations.
std::string dump(const Ast& ast, uint32_t i) {
  // Child fields are node indexes, and dump recurses on them.
  const Node& n = ast.nodes[i];
  auto two = [&](const char* tag) {
    return std::string("(") + tag + " " + dump(ast, n.a) + " " + dump(ast, n.b) + ")";
  };
  // For calls, `b` is the first ast.lists slot and `c` the argument count.
  auto list = [&](const char* tag) {
    std::string s = std::string("(") + tag;
    for (uint32_t k = 0; k < n.c; ++k) s += " " + dump(ast, ast.lists[n.b + k]);
    return s + ")";
  };
  switch (n.kind) {
    case NodeKind::kCurrent:
      return "@";
    case NodeKind::kField:
      return std::string(ast.string(n.a, n.b));
    case NodeKind::kLiteral:
      return "lit";
    case NodeKind::kIndex:
      // An index node keeps its integer in ast.ints at `a`.
      return "[" + std::to_string(ast.ints[n.a]) + "]";
    // The low three bits of `op` mark which of start, stop and step are present, read from ints
    // a..a+2. "a[1:2]" sets bits 0 and 1 and prints "[1:2:]", while "[::-1]" sets only bit 2.
    case NodeKind::kSlice: {
      std::string s = "[";
      for (int k = 0; k < 3; ++k) {
        if (k) s += ":";
        if (n.op & (1 << k)) s += std::to_string(ast.ints[n.a + k]);
      }
      return s + "]";
    }
    case NodeKind::kSubexpr:
      return two("sub");
    case NodeKind::kPipe:
      return two("pipe");
    case NodeKind::kProjection:
      return two("proj");
    case NodeKind::kValueProjection:
      return two("vproj");
    case NodeKind::kFilterProjection:
      // The left side is `a`, the condition `c` and the right side `b`, printed in source order.
      return "(filter " + dump(ast, n.a) + " " + dump(ast, n.c) + " " + dump(ast, n.b) + ")";
    case NodeKind::kFlatten:
      return "(flat " + dump(ast, n.a) + ")";
    case NodeKind::kOr:
      return two("or");
    case NodeKind::kAnd:
      return two("and");
    case NodeKind::kNot:
      return "(not " + dump(ast, n.a) + ")";
    case NodeKind::kCompare: {
      // `op` indexes this table.
      static const char* const ops[] = {"==", "!=", "<", "<=", ">", ">="};
      return two(ops[n.op]);
    }
    case NodeKind::kMultiList: {
      std::string s = "(list";
      // Multi-lists keep their start in `a` and their count in `b`, unlike calls.
      for (uint32_t k = 0; k < n.b; ++k) s += " " + dump(ast, ast.lists[n.a + k]);
      return s + ")";
    }
    case NodeKind::kMultiHash: {
      std::string s = "(hash";
      for (uint32_t k = 0; k < n.b; ++k) {
        // Each hash entry takes three list slots: key start, key end and value node.
        const uint32_t* t = &ast.lists[n.a + 3 * k];
        s += " " + std::string(ast.string(t[0], t[1])) + ":" + dump(ast, t[2]);
      }
      return s + ")";
    }
    case NodeKind::kFunction:
      // kNoFunction marks an unknown name, so "nope()" still parses and prints "call?".
      return list(n.a == kNoFunction ? "call?" : "call");
    case NodeKind::kExpref:
      return "&" + dump(ast, n.a);
  }
  return "?";
}

std::string parse_dump(std::string_view text) {
  auto ast = parse_ast(text, shared_runtime());
  // Errors render as "ERR:reason@offset" so that tables can compare them as text.
  if (!ast.ok()) return "ERR:" + ast.error().reason + "@" + std::to_string(ast.error().offset);
  return dump(*ast, ast->root);
}

TEST(ParserTest, Shapes) {
  struct Case {
    const char* text;
    const char* tree;
  };
  // A slice becomes a projection with @ on its right, as "a[1:2]" shows. Comparisons group left to
  // right, so "a < b == c" compares (a < b) with c. A quoted field with a space prints as "a b".
  const Case cases[] = {
      {"a.b.c", "(sub (sub a b) c)"},
      {"\"a b\".c", "(sub a b c)"},
      {"a[0][-1]", "(sub (sub a [0]) [-1])"},
      {"a[1:2]", "(proj (sub a [1:2:]) @)"},
      {"a[::-1].b", "(proj (sub a [::-1]) b)"},
      {"[:2]", "(proj (sub @ [:2:]) @)"},
      {"a[*].b", "(proj a b)"},
      {"a[*][0]", "(proj a (sub @ [0]))"},
      {"a.*.b", "(vproj a b)"},
      // A projection takes every dot that follows, after `.*` and after a
      // multiselect inside it alike.
      {"a.*.b.c", "(vproj a (sub b c))"},
      {"a[*].{x: b}.x", "(proj a (sub (hash x:b) x))"},
      {"a[*].[b][0]", "(proj a (sub (list b) [0]))"},
      {"a.{x: b}.x", "(sub (sub a (hash x:b)) x)"},
      {"*", "(vproj @ @)"},
      {"a[].b[]", "(proj (flat (proj (flat a) b)) @)"},
      {"a[?b == `1`].c", "(filter a (== b lit) c)"},
      {"[?b]", "(filter @ b @)"},
      {"a | b.c", "(pipe a (sub b c))"},
      {"a || b && !c", "(or a (and b (not c)))"},
      {"(a || b) && c", "(and (or a b) c)"},
      {"a < b == c", "(== (< a b) c)"},
      {"[a, b.c]", "(list a (sub b c))"},
      {"a.[b, c]", "(sub a (list b c))"},
      {"{x: a, \"y z\": b}", "(hash x:a y z:b)"},
      {"length(@)", "(call @)"},
      {"sort_by(a, &b.c)", "(call a &(sub b c))"},
      {"nope()", "(call?)"},
      {"a.length(@)", "(sub a (call @))"},
      {"'raw' == `\"lit\"`", "(== lit lit)"},
      {"a[*].b | [0]", "(pipe (proj a b) (sub @ [0]))"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_dump(c.text), c.tree) << c.text;
}

TEST(ParserTest, SyntaxErrors) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"foo.", "ERR:Unexpected end of expression@4"},
      {"foo.1", "ERR:Unexpected token number@4"},
      {".foo", "ERR:Unexpected token '.'@0"},
      {"foo[0, 1]", "ERR:Expected ']', found ','@5"},
      {"foo[abc]", "ERR:Expected '*', found identifier@4"},
      {"foo[1:2:3:4]", "ERR:Unexpected token ':'@9"},
      {"foo[:1 2]", "ERR:Unexpected token number@7"},
      {"a{foo: bar}", "ERR:Unexpected token '{'@1"},
      {"{a: b,}", "ERR:Expected an identifier as key, found '}'@6"},
      {"f(a b)", "ERR:Expected ',', found identifier@4"},
      {"f(a,)", "ERR:Unexpected token ')'@4"},
      {"\"f\"(a)", "ERR:A quoted identifier cannot name a function@0"},
      {"(a)(b)", "ERR:Unexpected token '('@3"},
      {"&a", "ERR:Unexpected token '&'@0"},
      {"[&a]", "ERR:Unexpected token '&'@1"},
      {"foo[*]bar", "ERR:Unexpected token identifier@6"},
      {"a.`1`", "ERR:Unexpected token literal@2"},
      {"foo[ ?bar]", "ERR:Unknown character '?'@5"},
  };
  // Only the expected prefix is compared, so an error text may continue past it.
  for (const auto& c : cases)
    EXPECT_EQ(parse_dump(c.text).substr(0, strlen(c.error)), c.error)
        << c.text << " -> " << parse_dump(c.text);
}

TEST(ParserTest, NestingIsBounded) {
  // Each of these nests past kMaxParseDepth and must fail as a parse error,
  // not by exhausting the stack.
  const std::string deep_cases[] = {
      std::string(100000, '(') + "a" + std::string(100000, ')'),
      std::string(100000, '!') + "a",
      std::string(100000, '[') + "a" + std::string(100000, ']'),
      [] {
        std::string s;
        for (int i = 0; i < 50000; ++i) s += "{a:";
        return s + "b" + std::string(50000, '}');
      }(),
      [] {
        std::string s;
        for (int i = 0; i < 50000; ++i) s += "abs(";
        return s + "@" + std::string(50000, ')');
      }(),
      [] {
        std::string s = "a";
        for (int i = 0; i < 50000; ++i) s += "[?b";
        return s + std::string(50000, ']');
      }(),
  };
  // Every deep shape fails as kParse with the depth reason, by parentheses, negation, brackets,
  // hashes, calls or filters alike.
  for (const auto& text : deep_cases) {
    auto r = parse_ast(text, shared_runtime());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().reason, "Expression nested too deeply");
    EXPECT_EQ(r.error().kind, ErrorKind::kParse);
  }
  // Just inside the bound parses.
  const size_t ok_depth = kMaxParseDepth - 1;
  auto r =
      parse_ast(std::string(ok_depth, '(') + "a" + std::string(ok_depth, ')'), shared_runtime());
  EXPECT_TRUE(r.ok());
}

TEST(ParserTest, LongFlatChainsParse) {
  // Left-associative chains do not recurse in the parser.
  std::string s = "a";
  // 20,001 fields joined by dots.
  for (int i = 0; i < 20000; ++i) s += ".a";
  EXPECT_TRUE(parse_ast(s, shared_runtime()).ok());
}

TEST(ParserTest, ExpressionKeepsItsText) {
  auto e = Expression::parse("a . b");
  ASSERT_TRUE(e.ok());
  // text() returns the source as given, spaces included.
  EXPECT_EQ(e->text(), "a . b");
}

}  // namespace
}  // namespace jmespath
