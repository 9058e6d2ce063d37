// The JMESPath lexer: turns expression text into tokens on demand.
//
// The lexer writes decoded payloads straight into the Ast being built: quoted
// identifiers into ast.strings, raw strings and JSON literals into
// ast.literals, so tokens themselves stay small and copyable.
//
// Every token is a step of the parse's work meter, and what a parse
// allocates beyond its text counts against the value limits of value.hpp:
// tree nodes and literal values together at most kMaxValueNodes, decoded
// names and literal text at most kMaxValueBytes. Past either, or past the
// meter's limit, the next token is a parse error with code kLimit.
//
// Requires: the Ast and the meter outlive the lexer; the Ast's strings start
// with the text.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/base/result.hpp"
#include "lib/base/work_meter.hpp"
#include "lib/jmespath/ast.hpp"
#include "lib/jmespath/error.hpp"
#include "lib/jmespath/literal.hpp"

namespace jmespath {

// ORDER Tok: kTokenNames and kBindingPower in parser.cpp follow this order.
enum class Tok : uint8_t {
  kEof,
  kUnquotedIdentifier,  // a, b: name range in ast.strings
  kQuotedIdentifier,    // a, b: decoded name range in ast.strings
  kNumber,              // number
  kLiteral,             // a: index into ast.literals (JSON literal or raw string)
  kDot,
  kStar,
  kLbracket,
  kRbracket,
  kFlatten,  // []
  kFilter,   // [?
  kLbrace,
  kRbrace,
  kLparen,
  kRparen,
  kComma,
  kColon,
  kAt,
  kExpref,  // &
  kPipe,
  kOr,
  kAnd,
  kNot,
  kLt,
  kLte,
  kGt,
  kGte,
  kEq,
  kNe,
};

struct Token {
  Tok type = Tok::kEof;
  uint32_t start = 0;  // byte offsets of the token in the text
  uint32_t end = 0;
  uint32_t a = 0;
  uint32_t b = 0;
  int64_t number = 0;
};

class Lexer {
 public:
  Lexer(std::string_view text, Ast& ast, base::WorkMeter& meter)
      : text_(text), ast_(ast), budget_{kMaxValueNodes, kMaxValueBytes, &meter} {}

  // The next token; kEof (repeatedly) at the end of the text.
  base::Result<Token, Error> next();

 private:
  base::Result<Token, Error> quoted_identifier(uint32_t start);
  base::Result<Token, Error> raw_string(uint32_t start);
  base::Result<Token, Error> json_literal(uint32_t start);
  base::Result<Token, Error> number(uint32_t start);
  // The limit error at `offset` for the budget or meter that ran out.
  Error limit(uint32_t offset) const;

  std::string_view text_;
  Ast& ast_;
  // What literals and names may still use; tree nodes are counted against
  // its nodes as the Ast holds them.
  LiteralBudget budget_;
  uint32_t pos_ = 0;
};

}  // namespace jmespath
