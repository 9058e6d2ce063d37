// The scanner: program text to tokens, with Python-style indentation.
//
// The lexer is pulled one token at a time by the parser, so a program is
// never held as a token vector. Indentation becomes kIndent/kOutdent tokens;
// line ends inside brackets are blanks; a logical line ends with kNewline.
// Invariants:
//  1. Every token's span lies inside the text; kEof has an empty span at the
//     end of the text.
//  2. Before kEof the lexer produces a kNewline (when the last line has
//     tokens) and one kOutdent per open indentation level.
//  3. After an error (kError) every further token is kEof.
//  4. Every kLexerPollBytes of text, the lexer polls for an interrupt
//     (base::interrupt) and, when one is pending, ends with an error token.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/starlark/source.hpp"

namespace starlark {

// Bytes of program text scanned between two polls for an interrupt: well
// under a millisecond of scanning.
inline constexpr uint32_t kLexerPollBytes = uint32_t{1} << 18;

// ORDER TOKEN: kTokenNames in lexer.cpp follows this order.
enum class Tok : uint8_t {
  kEof,
  kError,
  kNewline,
  kIndent,
  kOutdent,
  kIdent,
  kInt,
  kFloat,
  kString,
  // Punctuation.
  kPlus,
  kMinus,
  kStar,
  kSlash,
  kSlashSlash,
  kPercent,
  kStarStar,
  kTilde,
  kAmp,
  kPipe,
  kCaret,
  kLtLt,
  kGtGt,
  kDot,
  kComma,
  kEq,
  kSemi,
  kColon,
  kLParen,
  kRParen,
  kLBracket,
  kRBracket,
  kLBrace,
  kRBrace,
  kLt,
  kGt,
  kGe,
  kLe,
  kEqEq,
  kNe,
  kPlusEq,
  kMinusEq,
  kStarEq,
  kSlashEq,
  kSlashSlashEq,
  kPercentEq,
  kAmpEq,
  kPipeEq,
  kCaretEq,
  kLtLtEq,
  kGtGtEq,
  kArrow,
  // Keywords.
  kAnd,
  kBreak,
  kContinue,
  kDef,
  kElif,
  kElse,
  kFor,
  kIf,
  kIn,
  kLambda,
  kLoad,
  kNot,
  kOr,
  kPass,
  kReturn,
  kCount
};

// How the token reads in messages: "'+'", "identifier", "end of file".
std::string_view token_name(Tok t);

struct Token {
  Tok kind = Tok::kEof;
  Span span;
  // kInt: the value when it fits 64 bits (`big` false), else the literal's
  // digits without prefix in `text` and its base in `base`.
  int64_t int_value = 0;
  bool big = false;
  int base = 10;
  // kFloat.
  double float_value = 0;
  // kIdent: the name (a view into the source). kString: the decoded text.
  // kError: the message.
  std::string text;
};

class Lexer {
 public:
  // Requires: `source` outlives the lexer.
  explicit Lexer(const Source& source);

  Token next();

 private:
  Token make(Tok kind, uint32_t begin);
  Token error(std::string message, uint32_t begin, uint32_t end);
  Token scan_number(uint32_t begin);
  Token scan_string(uint32_t begin, bool raw, bool bytes);
  Token scan_ident(uint32_t begin);
  // Consumes the indentation of a new line; returns false with an error token
  // in `err` on bad indentation.
  bool read_indentation(Token& err);
  // Whether an interrupt ends the scan; asks once kLexerPollBytes more of the
  // text have been read.
  bool interrupted() { return pos_ >= poll_at_ && poll(); }
  bool poll();
  // Moves past a comment, to its line's end.
  void skip_comment();
  bool at_end() const { return pos_ >= text_.size(); }
  char peek(size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }

  std::string_view text_;
  uint32_t pos_ = 0;
  uint64_t poll_at_ = 0;
  int paren_depth_ = 0;
  bool line_start_ = true;
  bool line_has_tokens_ = false;
  bool failed_ = false;
  bool finished_ = false;
  int pending_outdents_ = 0;
  bool pending_indent_ = false;
  std::vector<uint32_t> indents_{0};
};

}  // namespace starlark
