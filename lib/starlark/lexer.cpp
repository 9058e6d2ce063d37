/*
 * Turns program text into tokens one at a time for the parser, tracking indentation, bracket depth
 * and line state across calls to next(). next() reads a new line's indentation through
 * read_indentation, queues kIndent or kOutdent tokens, skips blanks, comments and continuations,
 * and then dispatches on the first character to scan_number, scan_string, scan_ident or the
 * punctuation switch. Once a token has an error, failed_ turns every later call into kEof. At the
 * end of the text it gives a closing kNewline, one kOutdent per open level and then kEof. Scanning
 * polls for interrupts every kLexerPollBytes.
 */
#include "lib/starlark/lexer.hpp"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "lib/base/escape.hpp"
#include "lib/base/interrupt.hpp"
#include "lib/base/utf8.hpp"
#include "lib/starlark/unicode.hpp"

namespace starlark {
namespace {

// ORDER TOKEN
constexpr std::string_view kTokenNames[] = {"end of file",
                                            "error",
                                            "newline",
                                            "indent",
                                            "outdent",
                                            "identifier",
                                            "int literal",
                                            "float literal",
                                            "string literal",
                                            "'+'",
                                            "'-'",
                                            "'*'",
                                            "'/'",
                                            "'//'",
                                            "'%'",
                                            "'**'",
                                            "'~'",
                                            "'&'",
                                            "'|'",
                                            "'^'",
                                            "'<<'",
                                            "'>>'",
                                            "'.'",
                                            "','",
                                            "'='",
                                            "';'",
                                            "':'",
                                            "'('",
                                            "')'",
                                            "'['",
                                            "']'",
                                            "'{'",
                                            "'}'",
                                            "'<'",
                                            "'>'",
                                            "'>='",
                                            "'<='",
                                            "'=='",
                                            "'!='",
                                            "'+='",
                                            "'-='",
                                            "'*='",
                                            "'/='",
                                            "'//='",
                                            "'%='",
                                            "'&='",
                                            "'|='",
                                            "'^='",
                                            "'<<='",
                                            "'>>='",
                                            "'->'",
                                            "and",
                                            "break",
                                            "continue",
                                            "def",
                                            "elif",
                                            "else",
                                            "for",
                                            "if",
                                            "in",
                                            "lambda",
                                            "load",
                                            "not",
                                            "or",
                                            "pass",
                                            "return"};
// Ties the name table to the Tok enum, so adding a token without a name fails to compile.
static_assert(std::size(kTokenNames) == static_cast<size_t>(Tok::kCount));

struct Keyword {
  std::string_view name;
  Tok tok;
};
constexpr Keyword kKeywords[] = {
    {"and", Tok::kAnd},       {"break", Tok::kBreak}, {"continue", Tok::kContinue},
    {"def", Tok::kDef},       {"elif", Tok::kElif},   {"else", Tok::kElse},
    {"for", Tok::kFor},       {"if", Tok::kIf},       {"in", Tok::kIn},
    {"lambda", Tok::kLambda}, {"load", Tok::kLoad},   {"not", Tok::kNot},
    {"or", Tok::kOr},         {"pass", Tok::kPass},   {"return", Tok::kReturn},
};

// Words kept back from Python so that programs stay valid Python syntax.
constexpr std::string_view kReserved[] = {
    "as",     "assert", "async", "await",    "class", "del", "except", "finally", "from",
    "global", "import", "is",    "nonlocal", "raise", "try", "while",  "with",    "yield"};

// OR-ing 0x20 folds ASCII upper case onto lower case, so one range test covers both. Every byte
// from 0x80 up passes here; scan_ident decodes those bytes and checks that they form letters or
// digits.
bool is_ident_start(unsigned char c) {
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? true : c == '_' || c >= 0x80;
}
bool is_ident_char(unsigned char c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// The one-letter escapes of a string literal; \x, \u, \U, octal digits and
// a backslash before a line end are read by hand.
constexpr base::escape::LetterEscapes kStringEscapes{"abfnrtv\\'\""};
// Returns 99 for anything that is not a digit or letter, which is at least every base, so the `>=
// base` test in scan_number rejects it. For example, 'g' gives 16 and fails in base 16.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

}  // namespace

std::string_view token_name(Tok t) { return kTokenNames[static_cast<size_t>(t)]; }

Lexer::Lexer(const Source& source) : text_(source.text()) {}

// The span ends at the current position. Setting line_has_tokens_ is what makes the end of the
// text produce a closing kNewline. kNewline and kOutdent tokens are built by hand so they do not
// set it.
Token Lexer::make(Tok kind, uint32_t begin) {
  Token t;
  t.kind = kind;
  t.span = {begin, pos_};
  line_has_tokens_ = true;
  return t;
}

void Lexer::skip_comment() {
  // memchr: a comment as long as the text costs a few milliseconds, too
  // little to poll inside.
  const void* nl = std::memchr(text_.data() + pos_, '\n', text_.size() - pos_);
  // Leaves pos_ on the '\n' itself, not past it, so the caller still sees the line end.
  pos_ = nl ? static_cast<uint32_t>(static_cast<const char*>(nl) - text_.data())
            : static_cast<uint32_t>(text_.size());
}

bool Lexer::poll() {
  // poll_at_ is 64-bit so the sum cannot wrap near the top of a 32-bit position. The next poll
  // comes 262144 bytes further on.
  poll_at_ = uint64_t{pos_} + kLexerPollBytes;
  return base::interrupt::poll();
}

// Setting failed_ is what makes every later next() return kEof.
Token Lexer::error(std::string message, uint32_t begin, uint32_t end) {
  failed_ = true;
  Token t;
  t.kind = Tok::kError;
  t.span = {begin, end};
  t.text = std::move(message);
  return t;
}

// The width counts only spaces; '\r' and '\f' are passed over without adding to it. A tab is
// allowed only when nothing but spaces and tabs follow it before a line end, a '#' or the end of
// the text. So "\tx" is an error, but a line holding only blanks and a comment is accepted.
bool Lexer::read_indentation(Token& err) {
  // Skips blank and comment-only lines; stops at the first token of a line.
  for (;;) {
    uint32_t width = 0;
    uint32_t begin = pos_;
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\r' || peek() == '\f')) {
      if (peek() == '\t') {
        // Indentation is made of spaces only; a tab elsewhere on a line is
        // an ordinary blank.
        size_t p = pos_ + 1;
        while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t')) ++p;
        bool blank_line = p >= text_.size() || text_[p] == '\n' || text_[p] == '#';
        if (!blank_line) {
          err = error("tab characters are not allowed in indentation", pos_, pos_ + 1);
          return false;
        }
      }
      if (peek() == ' ') ++width;
      ++pos_;
    }
    if (at_end()) return true;
    if (peek() == '#') skip_comment();
    if (!at_end() && peek() == '\\' && peek(1) == '\n') {
      // A continuation at the start of a line joins it to the next.
      pos_ += 2;
      continue;
    }
    // Blank and comment-only lines give no tokens and no indentation change; the loop goes on to
    // the next line.
    if (!at_end() && peek() == '\n') {
      ++pos_;
      continue;
    }
    if (at_end()) return true;
    // indents_ starts as {0}. With {0,4,8} on the stack, width 4 pops 8 and queues one outdent.
    // Width 2 pops 8 and then 4, leaving 0, which differs from 2, so it is an error.
    if (width > indents_.back()) {
      indents_.push_back(width);
      pending_indent_ = true;
    } else if (width < indents_.back()) {
      int n = 0;
      while (width < indents_.back()) {
        indents_.pop_back();
        ++n;
      }
      if (width != indents_.back()) {
        err = error("unindent does not match any outer indentation level", begin, pos_);
        return false;
      }
      // The queued outdents are given out one per call to next().
      pending_outdents_ = n;
    }
    return true;
  }
}

Token Lexer::next() {
  if (failed_ || finished_) {
    Token t;
    t.kind = Tok::kEof;
    t.span = {static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(text_.size())};
    return t;
  }
  // poll_at_ starts at 0, so the first call polls at once.
  if (interrupted()) return error("interrupted", pos_, pos_);
  // Newlines inside brackets are consumed as blanks further down, so indentation is read only for
  // lines that begin outside any bracket.
  if (line_start_ && paren_depth_ == 0) {
    line_start_ = false;
    Token err;
    if (!read_indentation(err)) return err;
  }
  // A line can only open one level or close some, never both, so at most one of the two queues is
  // non-empty.
  if (pending_indent_) {
    pending_indent_ = false;
    return make(Tok::kIndent, pos_);
  }
  if (pending_outdents_ > 0) {
    --pending_outdents_;
    Token t;
    t.kind = Tok::kOutdent;
    t.span = {pos_, pos_};
    return t;
  }

  // Blanks, comments and continuations within a line.
  for (;;) {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\r' || peek() == '\f')) {
      ++pos_;
    }
    if (!at_end() && peek() == '#') skip_comment();
    // Both "\\\n" and "\\\r\n" join lines. Any other backslash outside a string is an error.
    if (!at_end() && peek() == '\\') {
      if (peek(1) == '\n') {
        pos_ += 2;
        continue;
      }
      if (peek(1) == '\r' && peek(2) == '\n') {
        pos_ += 3;
        continue;
      }
      return error("unexpected '\\' outside a string", pos_, pos_ + 1);
    }
    if (!at_end() && peek() == '\n' && paren_depth_ > 0) {
      ++pos_;
      continue;
    }
    break;
  }

  uint32_t begin = pos_;
  // With text "if x:\n  y" and no final line end, successive calls give kNewline after y, then one
  // kOutdent, then kEof. finished_ keeps later calls returning kEof.
  if (at_end()) {
    if (line_has_tokens_) {
      line_has_tokens_ = false;
      Token t;
      t.kind = Tok::kNewline;
      t.span = {pos_, pos_};
      return t;
    }
    if (indents_.size() > 1) {
      indents_.pop_back();
      Token t;
      t.kind = Tok::kOutdent;
      t.span = {pos_, pos_};
      return t;
    }
    finished_ = true;
    Token t;
    t.kind = Tok::kEof;
    t.span = {pos_, pos_};
    return t;
  }

  char c = peek();
  // Sets line_start_ so the next call reads the new line's indentation. Blank lines after this one
  // are skipped there and give no further kNewline.
  if (c == '\n') {
    ++pos_;
    line_start_ = true;
    line_has_tokens_ = false;
    Token t;
    t.kind = Tok::kNewline;
    t.span = {begin, pos_};
    return t;
  }
  // A '.' followed by a digit starts a float such as ".5"; otherwise it is kDot.
  if (is_digit(c) || (c == '.' && is_digit(peek(1)))) return scan_number(begin);
  if (c == '"' || c == '\'') return scan_string(begin, false, false);
  if (is_ident_start(static_cast<unsigned char>(c))) {
    // String prefixes: r (raw), b (bytes), f (format); in either case and
    // either order.
    size_t n = 0;
    bool raw = false, bytes = false, fmt = false;
    while (n < 2) {
      char p = static_cast<char>(peek(n) | 0x20);
      if (p == 'r' && !raw) {
        raw = true;
      } else if (p == 'b' && !bytes && !fmt) {
        bytes = true;
      } else if (p == 'f' && !fmt && !bytes) {
        fmt = true;
      } else {
        break;
      }
      ++n;
    }
    if (n > 0 && (peek(n) == '"' || peek(n) == '\'')) {
      pos_ += static_cast<uint32_t>(n);
      // The whole literal is scanned first, so errors inside it are reported first and the prefix
      // errors cover the complete literal.
      Token s = scan_string(begin, raw, bytes);
      if (s.kind == Tok::kError) return s;
      if (fmt) return error("Your Starlark dialect must enable f-strings to use them", begin, pos_);
      if (bytes) return error("bytes literals are not supported", begin, pos_);
      return s;
    }
    return scan_ident(begin);
  }

  // The first character is consumed here; `two` looks at one more for the compound form. For
  // "//=", the case for '/' takes the second '/' and `two` then takes '=', giving kSlashSlashEq.
  ++pos_;
  auto two = [&](char next, Tok yes, Tok no) {
    if (peek() == next) {
      ++pos_;
      return make(yes, begin);
    }
    return make(no, begin);
  };
  switch (c) {
    case '(':
    case '[':
    case '{':
      // Brackets of all kinds share one count and are not matched by kind; a closer with none open
      // leaves the count at zero.
      ++paren_depth_;
      return make(c == '(' ? Tok::kLParen : c == '[' ? Tok::kLBracket : Tok::kLBrace, begin);
    case ')':
    case ']':
    case '}':
      if (paren_depth_ > 0) --paren_depth_;
      return make(c == ')' ? Tok::kRParen : c == ']' ? Tok::kRBracket : Tok::kRBrace, begin);
    case '+':
      return two('=', Tok::kPlusEq, Tok::kPlus);
    case '-':
      if (peek() == '>') {
        ++pos_;
        return make(Tok::kArrow, begin);
      }
      return two('=', Tok::kMinusEq, Tok::kMinus);
    case '*':
      if (peek() == '*') {
        ++pos_;
        return make(Tok::kStarStar, begin);
      }
      return two('=', Tok::kStarEq, Tok::kStar);
    case '/':
      if (peek() == '/') {
        ++pos_;
        return two('=', Tok::kSlashSlashEq, Tok::kSlashSlash);
      }
      return two('=', Tok::kSlashEq, Tok::kSlash);
    case '%':
      return two('=', Tok::kPercentEq, Tok::kPercent);
    case '~':
      return make(Tok::kTilde, begin);
    case '&':
      return two('=', Tok::kAmpEq, Tok::kAmp);
    case '|':
      return two('=', Tok::kPipeEq, Tok::kPipe);
    case '^':
      return two('=', Tok::kCaretEq, Tok::kCaret);
    case '<':
      if (peek() == '<') {
        ++pos_;
        return two('=', Tok::kLtLtEq, Tok::kLtLt);
      }
      return two('=', Tok::kLe, Tok::kLt);
    case '>':
      if (peek() == '>') {
        ++pos_;
        return two('=', Tok::kGtGtEq, Tok::kGtGt);
      }
      return two('=', Tok::kGe, Tok::kGt);
    case '=':
      return two('=', Tok::kEqEq, Tok::kEq);
    case '!':
      if (peek() == '=') {
        ++pos_;
        return make(Tok::kNe, begin);
      }
      // A lone '!' falls through to the error below.
      break;
    case '.':
      return make(Tok::kDot, begin);
    case ',':
      return make(Tok::kComma, begin);
    case ';':
      return make(Tok::kSemi, begin);
    case ':':
      return make(Tok::kColon, begin);
    default:
      break;
  }
  // Report the whole (possibly multi-byte) character.
  while (!at_end() && base::utf8::is_continuation(static_cast<unsigned char>(peek()))) ++pos_;
  std::string shown(text_.substr(begin, pos_ - begin));
  return error("unexpected character '" + shown + "'", begin, pos_);
}

// Because every byte from 0x80 up is an identifier byte, a multi-byte character is taken whole.
// Each decoded code point must then be a Unicode letter or digit; otherwise the error spans just
// that character.
Token Lexer::scan_ident(uint32_t begin) {
  while (!at_end() && is_ident_char(static_cast<unsigned char>(peek()))) ++pos_;
  std::string_view name = text_.substr(begin, pos_ - begin);
  // Non-ASCII characters must be letters.
  for (size_t i = 0; i < name.size();) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t at = i;
    char32_t cp = base::utf8::decode(name, i);
    if (!unicode::is_letter(cp) && !unicode::is_digit(cp)) {
      return error("unexpected character '" + std::string(name.substr(at, i - at)) + "'",
                   begin + static_cast<uint32_t>(at), begin + static_cast<uint32_t>(i));
    }
  }
  // Keywords are matched before reserved words, and a reserved word is an error, not an
  // identifier. The name of an identifier is copied into text.
  for (const Keyword& k : kKeywords) {
    if (k.name == name) return make(k.tok, begin);
  }
  for (std::string_view r : kReserved) {
    if (r == name)
      return error("cannot use reserved keyword `" + std::string(name) + "`", begin, pos_);
  }
  Token t = make(Tok::kIdent, begin);
  t.text = std::string(name);
  return t;
}

// After the prefix, every identifier character is consumed, so "0x1g" is one literal that fails
// the digit check rather than 0x1 followed by g. A prefix with no digits, such as "0b", is also an
// error.
Token Lexer::scan_number(uint32_t begin) {
  // Integers: decimal (no leading zero), 0x, 0o, 0b. Floats: decimal only.
  if (peek() == '0' && (peek(1) | 0x20) != '.' &&
      ((peek(1) | 0x20) == 'x' || (peek(1) | 0x20) == 'o' || (peek(1) | 0x20) == 'b')) {
    char p = static_cast<char>(peek(1) | 0x20);
    int base = p == 'x' ? 16 : p == 'o' ? 8 : 2;
    pos_ += 2;
    uint32_t digits = pos_;
    while (!at_end() && (is_ident_char(static_cast<unsigned char>(peek())))) ++pos_;
    std::string_view d = text_.substr(digits, pos_ - digits);
    if (d.empty()) return error("invalid int literal", begin, pos_);
    for (char ch : d) {
      if (digit_value(ch) >= base) return error("invalid int literal", begin, pos_);
    }
    Token t = make(Tok::kInt, begin);
    t.base = base;
    uint64_t v = 0;
    // Digits that overflow uint64 or exceed INT64_MAX are kept as text with big set. For example,
    // 0xFFFFFFFFFFFFFFFF fits uint64 but is over INT64_MAX, so text is "FFFFFFFFFFFFFFFF" and base
    // is 16.
    auto r = std::from_chars(d.data(), d.data() + d.size(), v, base);
    if (r.ec == std::errc() && v <= static_cast<uint64_t>(INT64_MAX)) {
      t.int_value = static_cast<int64_t>(v);
    } else {
      t.big = true;
      t.text = std::string(d);
    }
    return t;
  }
  // "1." is a float. An exponent is taken only when a digit follows the 'e' and optional sign, so
  // "1e" is the int 1 followed by the identifier e, while "1e5" is the float 100000.
  bool is_float = false;
  while (!at_end() && is_digit(peek())) ++pos_;
  if (peek() == '.') {
    is_float = true;
    ++pos_;
    while (!at_end() && is_digit(peek())) ++pos_;
  }
  if ((peek() | 0x20) == 'e') {
    size_t k = 1;
    if (peek(1) == '+' || peek(1) == '-') ++k;
    if (is_digit(peek(k))) {
      is_float = true;
      pos_ += static_cast<uint32_t>(k);
      while (!at_end() && is_digit(peek())) ++pos_;
    }
  }
  std::string_view lit = text_.substr(begin, pos_ - begin);
  if (is_float) {
    // Copied so that strtod gets a NUL-terminated string that ends at the literal.
    std::string s(lit);
    errno = 0;
    double v = std::strtod(s.c_str(), nullptr);
    // ERANGE comes from both overflow and underflow. Only a result beyond ±1 means overflow, so
    // "1e400" is an error while "1e-400" is accepted as a value at or near zero.
    if (errno == ERANGE && (v > 1 || v < -1)) {
      return error("float literal is too large", begin, pos_);
    }
    Token t = make(Tok::kFloat, begin);
    t.float_value = v;
    return t;
  }
  // "0" alone is fine, but "00" and "012" are rejected. "0.5" and "0e5" are floats and never reach
  // this test.
  if (lit.size() > 1 && lit[0] == '0') {
    return error("int literal cannot have a leading 0: `" + std::string(lit) + "`", begin, pos_);
  }
  Token t = make(Tok::kInt, begin);
  uint64_t v = 0;
  auto r = std::from_chars(lit.data(), lit.data() + lit.size(), v, 10);
  if (r.ec == std::errc() && v <= static_cast<uint64_t>(INT64_MAX)) {
    t.int_value = static_cast<int64_t>(v);
  } else {
    t.big = true;
    t.text = std::string(lit);
  }
  return t;
}

Token Lexer::scan_string(uint32_t begin, bool raw, bool bytes) {
  char quote = peek();
  // Two quotes followed by something else are not triple: the first quote opens the string and the
  // second closes it, giving an empty string.
  bool triple = peek(1) == quote && peek(2) == quote;
  pos_ += triple ? 3 : 1;
  std::string out;
  for (;;) {
    if (interrupted()) return error("interrupted", begin, pos_);
    if (at_end()) {
      return error(triple ? "unterminated triple-quoted string" : "unterminated string", begin,
                   pos_);
    }
    char c = peek();
    if (c == quote) {
      if (!triple) {
        ++pos_;
        break;
      }
      // Inside a triple-quoted string, one or two quotes are content; only three in a row close
      // it. For example, '''a''b''' reads as a''b.
      if (peek(1) == quote && peek(2) == quote) {
        pos_ += 3;
        break;
      }
      out += c;
      ++pos_;
      continue;
    }
    if (c == '\n' && !triple) return error("unexpected newline in string", begin, pos_);
    // This runs before the single-line check, so a CRLF in a single-quoted string still reaches
    // the newline error on the next pass.
    if (c == '\r' && peek(1) == '\n') {
      // A line end in the source always reads as a line feed.
      ++pos_;
      continue;
    }
    if (c != '\\') {
      out += c;
      ++pos_;
      continue;
    }
    // Escapes.
    uint32_t esc = pos_;
    char e = peek(1);
    // peek gives '\0' past the end, so position is checked to tell a backslash at the very end
    // from a real NUL byte after it.
    if (e == '\0' && pos_ + 1 >= text_.size()) {
      return error("unterminated string", begin, static_cast<uint32_t>(text_.size()));
    }
    if (raw) {
      // Only quotes and line ends are escaped, and the backslash stays.
      out += '\\';
      out += e;
      pos_ += 2;
      continue;
    }
    pos_ += 2;
    // Maps the letter after the backslash to its byte; a negative result means it is not a
    // one-letter escape.
    if (const int byte = kStringEscapes[static_cast<unsigned char>(e)]; byte >= 0) {
      out += static_cast<char>(byte);
      continue;
    }
    switch (e) {
      // A backslash before a line feed drops both, joining the lines inside the string.
      case '\n':
        break;
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      // Reads up to three octal digits in all. For example, "\101" gives 65, which is 'A'. A value
      // over 127 could not stand alone as UTF-8, so it is rejected unless bytes is set; "\377"
      // (255) is an error.
      case '7': {
        int v = e - '0';
        for (int k = 0; k < 2 && peek() >= '0' && peek() <= '7'; ++k) {
          v = v * 8 + (peek() - '0');
          ++pos_;
        }
        if (v > 127 && !bytes) {
          return error("non-ASCII octal escape \\" +
                           std::string(text_.substr(esc + 1, pos_ - esc - 1)) + " (use \\u" +
                           std::to_string(v) + " for the UTF-8 encoding)",
                       esc, pos_);
        }
        out += static_cast<char>(v);
        break;
      }
      case 'x': {
        // Exactly two hex digits are needed. hex_digit is negative on a non-hex character,
        // including the '\0' that peek gives past the end.
        int hi = base::escape::hex_digit(peek()), lo = base::escape::hex_digit(peek(1));
        if (hi < 0 || lo < 0) return error("invalid escape sequence \\x", esc, pos_);
        pos_ += 2;
        int v = hi * 16 + lo;
        if (v > 127 && !bytes) return error("non-ASCII hex escape", esc, pos_);
        out += static_cast<char>(v);
        break;
      }
      case 'u':
      case 'U': {
        int n = e == 'u' ? 4 : 8;
        uint32_t v = 0;
        for (int k = 0; k < n; ++k) {
          int d = base::escape::hex_digit(peek());
          if (d < 0) return error("invalid escape sequence \\" + std::string(1, e), esc, pos_);
          v = v * 16 + static_cast<uint32_t>(d);
          ++pos_;
        }
        if (!base::utf8::is_scalar_value(v)) {
          return error("invalid Unicode code point U+" + std::string(text_.substr(esc + 2, n)), esc,
                       pos_);
        }
        base::utf8::append(v, out);
        break;
      }
      default:
        return error("invalid escape sequence \\" + std::string(1, e), esc, pos_);
    }
  }
  // begin lies before any prefix letters, so the span covers the prefix, the quotes and the body.
  Token t = make(Tok::kString, begin);
  t.text = std::move(out);
  return t;
}

}  // namespace starlark
