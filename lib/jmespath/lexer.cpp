/*
 * Turns expression text into tokens one at a time. next skips whitespace, charges a step and
 * checks the tree's node count, then recognizes names, one- or two-character operators, quoted
 * identifiers, raw strings, JSON literals and integers. Decoded bodies go straight into the Ast
 * under construction: quoted identifiers append bytes to ast_.strings and carry their offset and
 * length, raw strings and JSON literals append a Value to ast_.literals and carry its index. The
 * budget's byte and node allowances are drawn down as these land, and any overrun becomes a limit
 * error built by limit.
 */
#include "lib/jmespath/lexer.hpp"

#include <charconv>
#include <string>

#include "lib/base/call_budget.hpp"
#include "lib/base/utf8.hpp"
#include "lib/json/scan.hpp"

namespace jmespath {
namespace {

bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The whole UTF-8 character at text[i], for messages.
std::string_view char_at(std::string_view text, size_t i) {
  size_t n = 1;
  while (i + n < text.size() && base::utf8::is_continuation(text[i + n]) && n < 4) ++n;
  return text.substr(i, n);
}

// Scans from text[open] (the opening delimiter) to the matching unescaped
// delimiter; a backslash always takes the next byte with it. Returns the
// offset of the closing delimiter or npos.
size_t find_close(std::string_view text, size_t open, char delim) {
  for (size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      // In "a\"b" the escaped quote is skipped; a backslash as the last byte steps past the end
      // and the result is npos.
      ++i;
    } else if (text[i] == delim) {
      return i;
    }
  }
  return std::string_view::npos;
}

Token simple(Tok type, uint32_t start, uint32_t len) {
  Token t;
  t.type = type;
  t.start = start;
  t.end = start + len;
  return t;
}

}  // namespace

Error Lexer::limit(uint32_t offset) const {
  // The call budget is tested first, then the step meter; otherwise the node or byte allowance was
  // exceeded.
  if (budget_.meter->call_budget_spent())
    return Error::parse_limit(base::CallBudget::exceeded_message(), offset);
  if (!budget_.meter->fits(0)) return Error::parse_limit("Expression step limit exceeded", offset);
  return Error::parse_limit("Expression too large", offset);
}

base::Result<Token, Error> Lexer::next() {
  // The node count is checked here because the parser adds nodes between tokens.
  if (!budget_.meter->step() || ast_.nodes.size() > budget_.nodes) return base::err(limit(pos_));
  while (pos_ < text_.size()) {
    char c = text_[pos_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    ++pos_;
  }
  const uint32_t start = pos_;
  if (pos_ >= text_.size()) return simple(Tok::kEof, start, 0);
  const char c = text_[pos_];
  // At the end of the text n is '\0', which matches no two-character operator.
  const char n = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
  auto one = [&](Tok t) {
    pos_ += 1;
    return simple(t, start, 1);
  };
  auto two = [&](Tok t) {
    pos_ += 2;
    return simple(t, start, 2);
  };
  if (is_name_start(c)) {
    uint32_t end = pos_ + 1;
    while (end < text_.size() && is_name_char(text_[end])) ++end;
    Token t = simple(Tok::kUnquotedIdentifier, start, end - start);
    // For unquoted names a and b are the offset and length within the text, whereas quoted
    // identifier tokens point into ast_.strings.
    t.a = start;
    t.b = end - start;
    pos_ = end;
    return t;
  }
  switch (c) {
    case '.':
      return one(Tok::kDot);
    case '*':
      return one(Tok::kStar);
    case ']':
      return one(Tok::kRbracket);
    case '{':
      return one(Tok::kLbrace);
    case '}':
      return one(Tok::kRbrace);
    case '(':
      return one(Tok::kLparen);
    case ')':
      return one(Tok::kRparen);
    case ',':
      return one(Tok::kComma);
    case ':':
      return one(Tok::kColon);
    case '@':
      return one(Tok::kAt);
    case '[':
      // Only adjacent characters combine: "[ ]" lexes as two brackets.
      if (n == ']') return two(Tok::kFlatten);
      if (n == '?') return two(Tok::kFilter);
      return one(Tok::kLbracket);
    case '|':
      return n == '|' ? two(Tok::kOr) : one(Tok::kPipe);
    case '&':
      // A single '&' is the expref operator.
      return n == '&' ? two(Tok::kAnd) : one(Tok::kExpref);
    case '!':
      return n == '=' ? two(Tok::kNe) : one(Tok::kNot);
    case '<':
      return n == '=' ? two(Tok::kLte) : one(Tok::kLt);
    case '>':
      return n == '=' ? two(Tok::kGte) : one(Tok::kGt);
    case '=':
      if (n == '=') return two(Tok::kEq);
      return base::err(Error::parse("Expected '==' but found '='", start));
    case '"':
      return quoted_identifier(start);
    case '\'':
      return raw_string(start);
    case '`':
      return json_literal(start);
    default:
      break;
  }
  // A '-' always starts a number, so one without digits is an error rather than an operator.
  if (c == '-' || is_digit(c)) return number(start);
  return base::err(
      Error::parse("Unknown character '" + std::string(char_at(text_, start)) + "'", start));
}

base::Result<Token, Error> Lexer::quoted_identifier(uint32_t start) {
  size_t close = find_close(text_, start, '"');
  if (close == std::string_view::npos)
    return base::err(Error::parse("Unclosed delimiter '\"'", start));
  // The grammar asks for at least one character between the quotes.
  if (close == start + 1) return base::err(Error::parse("Empty quoted identifier", start));
  // Decoding appends to ast_.strings, so the name starts at its current end.
  auto name_start = static_cast<uint32_t>(ast_.strings.size());
  std::string_view body = text_.substr(start + 1, close - start - 1);
  if (auto bad = json::decode_string_body(body, ast_.strings)) {
    // Partial output is removed on failure; the error offset points at the bad escape inside the
    // body.
    ast_.strings.resize(name_start);
    return base::err(Error::parse("Invalid escape in quoted identifier",
                                  start + 1 + static_cast<uint32_t>(*bad)));
  }
  if (ast_.strings.size() - name_start > budget_.bytes) return base::err(limit(start));
  budget_.bytes -= ast_.strings.size() - name_start;
  Token t = simple(Tok::kQuotedIdentifier, start, static_cast<uint32_t>(close + 1) - start);
  t.a = name_start;
  t.b = static_cast<uint32_t>(ast_.strings.size()) - name_start;
  pos_ = static_cast<uint32_t>(close + 1);
  return t;
}

base::Result<Token, Error> Lexer::raw_string(uint32_t start) {
  size_t close = find_close(text_, start, '\'');
  if (close == std::string_view::npos)
    return base::err(Error::parse("Unclosed delimiter \"'\"", start));
  // Only \' is an escape; any other backslash stays with the character after it.
  if (budget_.nodes <= ast_.nodes.size() || close - start - 1 > budget_.bytes)
    return base::err(limit(start));
  // A raw literal takes one node slot, and its raw body length bounds the decoded one, so both
  // checks come before decoding.
  std::string s;
  s.reserve(close - start);
  for (size_t i = start + 1; i < close; ++i) {
    // find_close guarantees a byte after each backslash before the close, so text_[i + 1] is in
    // range. 'it\'s' gives it's, while 'a\b' keeps a\b.
    if (text_[i] == '\\' && text_[i + 1] == '\'') {
      s += '\'';
      ++i;
    } else if (text_[i] == '\\') {
      s += '\\';
      s += text_[++i];
    } else {
      s += text_[i];
    }
  }
  // Each raw string counts as one node against the allowance.
  --budget_.nodes;
  budget_.bytes -= s.size();
  Token t = simple(Tok::kLiteral, start, static_cast<uint32_t>(close + 1) - start);
  t.a = static_cast<uint32_t>(ast_.literals.size());
  ast_.literals.push_back(Value::string(std::move(s)));
  pos_ = static_cast<uint32_t>(close + 1);
  return t;
}

base::Result<Token, Error> Lexer::json_literal(uint32_t start) {
  size_t close = find_close(text_, start, '`');
  if (close == std::string_view::npos)
    return base::err(Error::parse("Unclosed delimiter '`'", start));
  // \` stands for a backtick; every other backslash is left for the JSON
  // reader. Most literals hold no \`: they are read in place, uncopied.
  std::string_view body = text_.substr(start + 1, close - start - 1);
  std::string unescaped;
  if (body.find("\\`") != std::string_view::npos) {
    unescaped.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i) {
      // As in raw_string, a backslash before the close is always followed by a byte in the body.
      if (body[i] == '\\' && body[i + 1] == '`') {
        unescaped += '`';
        ++i;
      } else if (body[i] == '\\') {
        unescaped += '\\';
        unescaped += body[++i];
      } else {
        unescaped += body[i];
      }
    }
    body = unescaped;
  }
  // The tree's nodes share the budget's count with the literals.
  if (budget_.nodes <= ast_.nodes.size()) return base::err(limit(start));
  budget_.nodes -= ast_.nodes.size();
  auto v = parse_json(body, budget_);
  budget_.nodes += ast_.nodes.size();
  // A limit hit inside the reader becomes the lexer's limit error at the literal's start; other
  // reader errors keep the reader's message.
  if (!v.ok() && v.error().limit) return base::err(limit(start));
  if (!v.ok()) return base::err(Error::parse("Invalid JSON literal: " + v.error().message, start));
  Token t = simple(Tok::kLiteral, start, static_cast<uint32_t>(close + 1) - start);
  t.a = static_cast<uint32_t>(ast_.literals.size());
  ast_.literals.push_back(std::move(v).value());
  pos_ = static_cast<uint32_t>(close + 1);
  return t;
}

base::Result<Token, Error> Lexer::number(uint32_t start) {
  // Only an optional '-' and decimal digits are taken, so "1.5" lexes as 1 followed by a dot.
  uint32_t end = start + (text_[start] == '-' ? 1 : 0);
  uint32_t digits = end;
  while (end < text_.size() && is_digit(text_[end])) ++end;
  if (end == digits) return base::err(Error::parse("Expected a digit after '-'", start));
  Token t = simple(Tok::kNumber, start, end - start);
  // from_chars fails when the digits overflow t.number's type, which becomes a parse error at the
  // number's start.
  auto [p, ec] = std::from_chars(text_.data() + start, text_.data() + end, t.number);
  if (ec != std::errc()) return base::err(Error::parse("Number out of range", start));
  pos_ = end;
  return t;
}

}  // namespace jmespath
