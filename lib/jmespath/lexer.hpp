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
// Tokens are steps, and the meter polls for an interrupt as it counts them;
// one token can span most of the text (a name, a string, a literal, a run of
// blanks), so the scans within a token poll as well, every kPollBytes bytes
// they pass over. An interrupt ends the parse with a kLimit error.
//
// Requires: the Ast and the meter outlive the lexer; the Ast's strings start
// with the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// The bytes a scan passes over between two polls for an interrupt: well
// under a millisecond of the slowest scan (decoding escapes).
inline constexpr size_t kPollBytes = size_t{1} << 18;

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
  // The offset of the closing `delim` of the token opened at `open` (a
  // backslash always takes the next byte with it); npos when unclosed or
  // interrupted.
  size_t find_close(size_t open, char delim);
  // The end of the run of bytes from `from` that `keep` holds for; stops
  // early, at an interrupt.
  template <class Keep>
  size_t run_end(size_t from, Keep keep);
  // Appends the decoded `body` of a quoted name to ast.strings; the offset
  // in `body` of a bad escape, or nullopt.
  std::optional<size_t> decode_name(std::string_view body);
  // Polls for an interrupt; true (and from then on interrupted_) when the
  // parse must end.
  bool interrupt();

  std::string_view text_;
  Ast& ast_;
  // What literals and names may still use; tree nodes are counted against
  // its nodes as the Ast holds them.
  LiteralBudget budget_;
  uint32_t pos_ = 0;
  bool interrupted_ = false;
};

}  // namespace jmespath
