/*
 * Builds the flat Ast for an expression with a Pratt parser: parse_ast charges the text to a fresh
 * meter and copies it into ast.strings, then a Parser pulls tokens from the Lexer, holding the
 * current one in cur_ and at most one lookahead in peeked_. expression() reads a prefix form
 * through nud() and then folds infix forms through led() for as long as the current token binds
 * tighter than the caller's right binding power from kBindingPower. Projections read their
 * right-hand side through projection_rhs() and dot_rhs(), which end at tokens binding below
 * kProjectionStop. Nodes refer to one another by index into ast.nodes, with argument and member
 * lists in ast.lists and indices and slice bounds in ast.ints.
 */
#include "lib/jmespath/parser.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "lib/base/call_budget.hpp"
#include "lib/base/interrupt.hpp"
#include "lib/base/native_stack.hpp"
#include "lib/jmespath/interpreter.hpp"
#include "lib/jmespath/lexer.hpp"

namespace jmespath {
namespace {

// ORDER Tok
constexpr std::string_view kTokenNames[] = {
    "end of expression",
    "identifier",
    "quoted identifier",
    "number",
    "literal",
    "'.'",
    "'*'",
    "'['",
    "']'",
    "'[]'",
    "'[?'",
    "'{'",
    "'}'",
    "'('",
    "')'",
    "','",
    "':'",
    "'@'",
    "'&'",
    "'|'",
    "'||'",
    "'&&'",
    "'!'",
    "'<'",
    "'<='",
    "'>'",
    "'>='",
    "'=='",
    "'!='",
};

// ORDER Tok. How tightly each token binds to the expression on its left.
constexpr uint8_t kBindingPower[] = {
    0,   // eof
    0,   // unquoted identifier
    0,   // quoted identifier
    0,   // number
    0,   // literal
    40,  // .
    20,  // *
    55,  // [
    0,   // ]
    9,   // []
    21,  // [?
    50,  // {
    0,   // }
    60,  // (
    0,   // )
    0,   // ,
    0,   // :
    0,   // @
    0,   // &
    1,   // |
    2,   // ||
    3,   // &&
    45,  // !
    5,   // <
    5,   // <=
    5,   // >
    5,   // >=
    5,   // ==
    5,   // !=
};
// Both tables are indexed by the Tok value, so each needs exactly one entry per token through kNe,
// the last; a token added without entries stops the build here.
static_assert(sizeof(kBindingPower) == static_cast<size_t>(Tok::kNe) + 1);
static_assert(std::size(kTokenNames) == static_cast<size_t>(Tok::kNe) + 1);

// Tokens binding less tightly than this end a projection's right-hand side.
constexpr uint8_t kProjectionStop = 10;

// The byte charge before a parse bounds the text so that offsets fit 32 bits.
static_assert(kMaxSteps * base::WorkMeter::kUnitsPerStep / kWorkRates.byte < (uint64_t{1} << 32));

// Indexed by enum value; in range for every Tok given the static_asserts above.
uint8_t bp(Tok t) { return kBindingPower[static_cast<size_t>(t)]; }
std::string_view name(Tok t) { return kTokenNames[static_cast<size_t>(t)]; }

template <class T>
using Result = base::Result<T, Error>;
using base::Unit;

class Parser {
 public:
  Parser(std::string_view text, const Runtime& runtime, Ast& ast, base::WorkMeter& meter)
      : lexer_(text, ast, meter), runtime_(runtime), ast_(ast) {}

  // Primes cur_ with the first token and parses at binding power 0 so every infix operator is
  // taken; anything left over, such as the `b` of `a b`, is reported where it starts.
  Result<uint32_t> parse_root() {
    QUORUM_CHECK(advance());
    QUORUM_TRY(uint32_t root, expression(0));
    if (cur_.type != Tok::kEof) return unexpected(cur_);
    return root;
  }

 private:
  // Keeps the recursion depth in step on every exit path.
  struct DepthGuard {
    explicit DepthGuard(size_t& d) : d_(d) { ++d_; }
    ~DepthGuard() { --d_; }
    size_t& d_;
  };

  // A token fetched by peek() is used before lexing again, so tokens still arrive in text order;
  // lexer failures, limits included, pass straight through.
  Result<Unit> advance() {
    if (peeked_) {
      cur_ = *peeked_;
      peeked_.reset();
      return Unit{};
    }
    QUORUM_TRY(cur_, lexer_.next());
    return Unit{};
  }

  // The type of the token after the current one.
  Result<Tok> peek() {
    if (!peeked_) {
      QUORUM_TRY(Token t, lexer_.next());
      peeked_ = t;
    }
    return peeked_->type;
  }

  // The error sits at the token's start offset; at the end of the text the message says so instead
  // of naming a token.
  base::Err<Error> unexpected(const Token& t) {
    if (t.type == Tok::kEof)
      return base::err(Error::parse("Unexpected end of expression", t.start));
    return base::err(Error::parse("Unexpected token " + std::string(name(t.type)), t.start));
  }

  // On a match this moves past the token; otherwise both are named, e.g. "Expected ']', found
  // ','", at the found token's start.
  Result<Unit> expect(Tok type) {
    if (cur_.type != type) {
      return base::err(Error::parse(
          "Expected " + std::string(name(type)) + ", found " + std::string(name(cur_.type)),
          cur_.start));
    }
    return advance();
  }

  // A node's index is its position in ast.nodes, which only grows, so indices handed out stay
  // valid; `op` carries a comparator or a slice's presence mask.
  uint32_t add(NodeKind kind, uint32_t offset, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0,
               uint8_t op = 0) {
    ast_.nodes.push_back(Node{kind, op, offset, a, b, c});
    return static_cast<uint32_t>(ast_.nodes.size() - 1);
  }

  // A kCurrent node stands for the value being searched; it serves as the implicit left side when
  // `*`, `[?`, `[]` or `[` opens an expression.
  uint32_t current_node(uint32_t offset) { return add(NodeKind::kCurrent, offset); }

  // The depth check runs on entry, with the guard already counting this call, and also asks the
  // native stack for room. Trace of `a || b && c` at rbp 0: nud gives `a`; `||` binds at 2 > 0, so
  // led reads its right side at rbp 2; there `b` is followed by `&&` at 3 > 2, which takes `b &&
  // c`, giving `a || (b && c)`.
  Result<uint32_t> expression(uint8_t rbp) {
    DepthGuard guard(depth_);
    if (depth_ > kMaxParseDepth || !base::NativeStack::has_room(stack_floor_))
      return base::err(Error::parse("Expression nested too deeply", cur_.start));
    // Copied first, because advance() overwrites cur_ and nud() must see the token it consumed
    // while cur_ already shows the next one.
    Token t = cur_;
    QUORUM_CHECK(advance());
    QUORUM_TRY(uint32_t left, nud(t));
    while (rbp < bp(cur_.type)) {
      QUORUM_TRY(left, led(left));
    }
    return left;
  }

  // Prefix forms; on entry cur_ is already the token after `t`, which lets an identifier see
  // whether a `(` follows.
  Result<uint32_t> nud(const Token& t) {
    switch (t.type) {
      case Tok::kLiteral:
        return add(NodeKind::kLiteral, t.start, t.a);
      case Tok::kUnquotedIdentifier:
        if (cur_.type == Tok::kLparen) return function(t);
        return add(NodeKind::kField, t.start, t.a, t.b);
      case Tok::kQuotedIdentifier:
        if (cur_.type == Tok::kLparen)
          return base::err(Error::parse("A quoted identifier cannot name a function", t.start));
        return add(NodeKind::kField, t.start, t.a, t.b);
      // A leading `*` projects over the current node's values, its right side read at the binding
      // power of `*` (20).
      case Tok::kStar: {
        uint32_t left = current_node(t.start);
        QUORUM_TRY(uint32_t right, projection_rhs(bp(Tok::kStar)));
        return add(NodeKind::kValueProjection, t.start, left, right);
      }
      case Tok::kFilter:
        return filter(current_node(t.start), t.start);
      case Tok::kLbrace:
        return multi_select_hash(t.start);
      // Inside parentheses everything binds again (rbp 0), and the closing `)` is required.
      case Tok::kLparen: {
        QUORUM_TRY(uint32_t inner, expression(0));
        QUORUM_CHECK(expect(Tok::kRparen));
        return inner;
      }
      case Tok::kFlatten: {
        uint32_t left = add(NodeKind::kFlatten, t.start, current_node(t.start));
        QUORUM_TRY(uint32_t right, projection_rhs(bp(Tok::kFlatten)));
        return add(NodeKind::kProjection, t.start, left, right);
      }
      case Tok::kNot: {
        // The operand takes only what binds tighter than 45, so in `!a == b` the expression(45)
        // call stops at `==` (5) and `a` alone is negated before the comparison.
        QUORUM_TRY(uint32_t operand, expression(bp(Tok::kNot)));
        return add(NodeKind::kNot, t.start, operand);
      }
      // A number or `:` after `[` starts an index or slice. A `*` needs one token of lookahead:
      // `[*]` is a projection, while `[*.a, b]` is a multiselect list whose first element starts
      // with `*`.
      case Tok::kLbracket: {
        if (cur_.type == Tok::kNumber || cur_.type == Tok::kColon) {
          QUORUM_TRY(uint32_t right, index_expression(t.start));
          return project_if_slice(current_node(t.start), right, t.start);
        }
        if (cur_.type == Tok::kStar) {
          QUORUM_TRY(Tok after, peek());
          if (after == Tok::kRbracket) {
            // Moves past the `*` and then the `]` that peek() saw.
            QUORUM_CHECK(advance());
            QUORUM_CHECK(advance());
            uint32_t left = current_node(t.start);
            QUORUM_TRY(uint32_t right, projection_rhs(bp(Tok::kStar)));
            return add(NodeKind::kProjection, t.start, left, right);
          }
        }
        return multi_select_list(t.start);
      }
      case Tok::kAt:
        return current_node(t.start);
      default:
        return unexpected(t);
    }
  }

  // Infix and postfix forms joining `left` to what follows; the token is copied before advancing,
  // as in expression().
  Result<uint32_t> led(uint32_t left) {
    Token t = cur_;
    QUORUM_CHECK(advance());
    switch (t.type) {
      case Tok::kDot: {
        if (cur_.type == Tok::kStar) {
          QUORUM_CHECK(advance());
          // As after `[*]`: the projection goes on through every dot that
          // follows, not only the first.
          QUORUM_TRY(uint32_t right, projection_rhs(bp(Tok::kStar)));
          return add(NodeKind::kValueProjection, t.start, left, right);
        }
        // A plain dot reads its right side at the dot's binding power (40) through dot_rhs, which
        // also accepts the multiselects that may follow a dot.
        QUORUM_TRY(uint32_t right, dot_rhs(bp(Tok::kDot)));
        return add(NodeKind::kSubexpr, t.start, left, right);
      }
      case Tok::kPipe: {
        // Pipe binds loosest (1), so `a | b.c` takes all of `b.c` as its right side.
        QUORUM_TRY(uint32_t right, expression(bp(Tok::kPipe)));
        return add(NodeKind::kPipe, t.start, left, right);
      }
      case Tok::kOr: {
        QUORUM_TRY(uint32_t right, expression(bp(Tok::kOr)));
        return add(NodeKind::kOr, t.start, left, right);
      }
      case Tok::kAnd: {
        QUORUM_TRY(uint32_t right, expression(bp(Tok::kAnd)));
        return add(NodeKind::kAnd, t.start, left, right);
      }
      case Tok::kEq:
      case Tok::kNe:
      case Tok::kLt:
      case Tok::kLte:
      case Tok::kGt:
      case Tok::kGte: {
        // The right side is read at rbp 5, which stops at a second comparison (5 is not above 5),
        // so `a < b < c` builds `(a < b) < c` in the caller's loop.
        QUORUM_TRY(uint32_t right, expression(bp(t.type)));
        Comparator op = t.type == Tok::kEq    ? Comparator::kEq
                        : t.type == Tok::kNe  ? Comparator::kNe
                        : t.type == Tok::kLt  ? Comparator::kLt
                        : t.type == Tok::kLte ? Comparator::kLte
                        : t.type == Tok::kGt  ? Comparator::kGt
                                              : Comparator::kGte;
        // The comparator is kept in the node's op byte.
        return add(NodeKind::kCompare, t.start, left, right, 0, static_cast<uint8_t>(op));
      }
      // A postfix `[]` flattens everything built so far, then projects what follows over the
      // flattened result.
      case Tok::kFlatten: {
        uint32_t flat = add(NodeKind::kFlatten, t.start, left);
        QUORUM_TRY(uint32_t right, projection_rhs(bp(Tok::kFlatten)));
        return add(NodeKind::kProjection, t.start, flat, right);
      }
      case Tok::kFilter:
        return filter(left, t.start);
      // After an expression, `[` takes an index or slice; anything else must be exactly `[*]`, so
      // `a[b]` fails at the expect for `*`.
      case Tok::kLbracket: {
        if (cur_.type == Tok::kNumber || cur_.type == Tok::kColon) {
          QUORUM_TRY(uint32_t right, index_expression(t.start));
          return project_if_slice(left, right, t.start);
        }
        QUORUM_CHECK(expect(Tok::kStar));
        QUORUM_CHECK(expect(Tok::kRbracket));
        QUORUM_TRY(uint32_t right, projection_rhs(bp(Tok::kStar)));
        return add(NodeKind::kProjection, t.start, left, right);
      }
      default:
        return unexpected(t);
    }
  }

  // The condition is read at rbp 0 up to the closing `]`; the node keeps the left side in a, the
  // projected right side in b and the condition in c.
  Result<uint32_t> filter(uint32_t left, uint32_t offset) {
    QUORUM_TRY(uint32_t condition, expression(0));
    QUORUM_CHECK(expect(Tok::kRbracket));
    QUORUM_TRY(uint32_t right, projection_rhs(bp(Tok::kFilter)));
    return add(NodeKind::kFilterProjection, offset, left, right, condition);
  }

  // After '[' with a number or ':' current: an index or a slice, up to ']'.
  Result<uint32_t> index_expression(uint32_t offset) {
    // The lookahead tells `[3]`, a plain index, from `[3:`, which starts a slice.
    QUORUM_TRY(Tok after, peek());
    if (cur_.type == Tok::kNumber && after != Tok::kColon) {
      auto slot = static_cast<uint32_t>(ast_.ints.size());
      ast_.ints.push_back(cur_.number);
      QUORUM_CHECK(advance());
      QUORUM_CHECK(expect(Tok::kRbracket));
      return add(NodeKind::kIndex, offset, slot);
    }
    // parts are start, stop and step, with bit n of `present` set when part n is written. Trace of
    // `[1::2]`: 1 goes to part 0 (bit 1), each colon moves to the next part, 2 goes to part 2 (bit
    // 4), so present is 5. A third colon, or a second number in one part, fails.
    int64_t parts[3] = {0, 0, 0};
    uint8_t present = 0;
    int part = 0;
    while (cur_.type != Tok::kRbracket) {
      if (cur_.type == Tok::kColon) {
        if (++part == 3) return unexpected(cur_);
      } else if (cur_.type == Tok::kNumber && !(present & (1 << part))) {
        parts[part] = cur_.number;
        present |= static_cast<uint8_t>(1 << part);
      } else {
        return unexpected(cur_);
      }
      QUORUM_CHECK(advance());
    }
    QUORUM_CHECK(advance());
    auto slot = static_cast<uint32_t>(ast_.ints.size());
    // All three slots are stored even when absent, and the node's a field holds the first; the
    // present mask tells the evaluator which are real.
    ast_.ints.insert(ast_.ints.end(), parts, parts + 3);
    return add(NodeKind::kSlice, offset, slot, 0, 0, present);
  }

  // A slice projects what follows it; an index does not.
  Result<uint32_t> project_if_slice(uint32_t left, uint32_t right, uint32_t offset) {
    // The kind is read before add(), which may grow ast.nodes.
    bool slice = ast_.nodes[right].kind == NodeKind::kSlice;
    uint32_t indexed = add(NodeKind::kSubexpr, offset, left, right);
    if (!slice) return indexed;
    QUORUM_TRY(uint32_t rhs, projection_rhs(bp(Tok::kStar)));
    return add(NodeKind::kProjection, offset, indexed, rhs);
  }

  // What a projection applies to each element: nothing (the element itself)
  // when the next token ends the projection.
  Result<uint32_t> projection_rhs(uint8_t rbp) {
    // Tokens binding below 10 end the projection: eof, closers, `,`, `:`, `|`, `||`, `&&`,
    // comparisons and `[]`, so in `a[*] | b` the pipe applies to the whole result. Of the rest,
    // only `[`, `[?` and `.` may continue it; `*`, `{`, `(` or `!` there are errors.
    if (bp(cur_.type) < kProjectionStop) return current_node(cur_.start);
    switch (cur_.type) {
      case Tok::kLbracket:
      case Tok::kFilter:
        return expression(rbp);
      case Tok::kDot:
        QUORUM_CHECK(advance());
        return dot_rhs(rbp);
      default:
        return unexpected(cur_);
    }
  }

  // Identifiers and `*` go through expression(rbp) so they pick up what binds tighter; a `[` or
  // `{` after a dot is always a multiselect, never an index, which is why they are taken here and
  // not by nud().
  Result<uint32_t> dot_rhs(uint8_t rbp) {
    uint32_t offset = cur_.start;
    switch (cur_.type) {
      case Tok::kUnquotedIdentifier:
      case Tok::kQuotedIdentifier:
      case Tok::kStar:
        return expression(rbp);
      case Tok::kLbracket: {
        QUORUM_CHECK(advance());
        QUORUM_TRY(uint32_t list, multi_select_list(offset));
        return continued(list, rbp);
      }
      case Tok::kLbrace: {
        QUORUM_CHECK(advance());
        QUORUM_TRY(uint32_t hash, multi_select_hash(offset));
        return continued(hash, rbp);
      }
      default:
        return unexpected(cur_);
    }
  }

  // A multiselect after a dot takes what binds tighter than `rbp` as
  // expression() would, so that inside a projection `.{a: b}.a` projects
  // the `.a` as well.
  Result<uint32_t> continued(uint32_t left, uint8_t rbp) {
    while (rbp < bp(cur_.type)) {
      QUORUM_TRY(left, led(left));
    }
    return left;
  }

  // After '['.
  Result<uint32_t> multi_select_list(uint32_t offset) {
    // Counts as a level of its own on top of the expression calls inside it, so nested lists use
    // up kMaxParseDepth faster.
    DepthGuard guard(depth_);
    // Gathered locally because child multiselects append their own entries to ast.lists while this
    // one is read; copying at the end keeps this list's entries together.
    std::vector<uint32_t> children;
    for (;;) {
      QUORUM_TRY(uint32_t child, expression(0));
      children.push_back(child);
      // The first element is always required: an empty `[]` arrives from the lexer as a flatten,
      // and `[a,]` fails when expression() meets the `]`.
      if (cur_.type == Tok::kRbracket) break;
      QUORUM_CHECK(expect(Tok::kComma));
    }
    QUORUM_CHECK(advance());
    auto start = static_cast<uint32_t>(ast_.lists.size());
    ast_.lists.insert(ast_.lists.end(), children.begin(), children.end());
    return add(NodeKind::kMultiList, offset, start, static_cast<uint32_t>(children.size()));
  }

  // After '{'.
  Result<uint32_t> multi_select_hash(uint32_t offset) {
    DepthGuard guard(depth_);
    std::vector<uint32_t> triples;
    for (;;) {
      if (cur_.type != Tok::kUnquotedIdentifier && cur_.type != Tok::kQuotedIdentifier) {
        return base::err(Error::parse(
            "Expected an identifier as key, found " + std::string(name(cur_.type)), cur_.start));
      }
      // The key is the name token's a and b range into ast.strings, taken before advance()
      // replaces cur_.
      uint32_t key_start = cur_.a, key_len = cur_.b;
      QUORUM_CHECK(advance());
      QUORUM_CHECK(expect(Tok::kColon));
      QUORUM_TRY(uint32_t value, expression(0));
      // Three entries per member in ast.lists: the key's a and b, then the value's node index; the
      // node's count is triples.size() / 3.
      triples.insert(triples.end(), {key_start, key_len, value});
      if (cur_.type == Tok::kRbrace) break;
      QUORUM_CHECK(expect(Tok::kComma));
    }
    QUORUM_CHECK(advance());
    auto start = static_cast<uint32_t>(ast_.lists.size());
    ast_.lists.insert(ast_.lists.end(), triples.begin(), triples.end());
    return add(NodeKind::kMultiHash, offset, start, static_cast<uint32_t>(triples.size() / 3));
  }

  // `name_tok` was followed by '(' (the current token).
  Result<uint32_t> function(const Token& name_tok) {
    DepthGuard guard(depth_);
    QUORUM_CHECK(advance());
    std::vector<uint32_t> args;
    if (cur_.type == Tok::kRparen) {
      QUORUM_CHECK(advance());
    } else {
      for (;;) {
        // An `&` argument wraps its body in a kExpref node instead of placing the body among the
        // arguments directly.
        if (cur_.type == Tok::kExpref) {
          uint32_t offset = cur_.start;
          QUORUM_CHECK(advance());
          QUORUM_TRY(uint32_t body, expression(0));
          args.push_back(add(NodeKind::kExpref, offset, body));
        } else {
          QUORUM_TRY(uint32_t arg, expression(0));
          args.push_back(arg);
        }
        if (cur_.type == Tok::kRparen) break;
        QUORUM_CHECK(expect(Tok::kComma));
      }
      QUORUM_CHECK(advance());
    }
    // The name is resolved once here, so the node keeps an index into the runtime; an unknown name
    // is kept as kNoFunction.
    uint32_t index = runtime_.find(ast_.string(name_tok.a, name_tok.b));
    auto start = static_cast<uint32_t>(ast_.lists.size());
    ast_.lists.insert(ast_.lists.end(), args.begin(), args.end());
    return add(NodeKind::kFunction, name_tok.start, index, start,
               static_cast<uint32_t>(args.size()));
  }

  Lexer lexer_;
  const Runtime& runtime_;
  Ast& ast_;
  Token cur_;
  // At most one token of lookahead, filled by peek() and drained by advance().
  std::optional<Token> peeked_;
  // The current nesting, raised by each DepthGuard and checked against kMaxParseDepth in
  // expression().
  size_t depth_ = 0;
  // Taken when the parser is built; has_room() measures the stack left against it.
  uintptr_t stack_floor_ = base::NativeStack::floor();
};

}  // namespace

base::Result<Ast, Error> parse_ast(std::string_view text, const Runtime& runtime) {
  // Reading the text is charged before it is copied, so that a text longer
  // than the steps (or the call's budget) can afford is refused at once.
  base::WorkMeter meter(kMaxSteps, kWorkRates);
  // A failed charge is reported with the call budget's own message when that budget ran out, and
  // as a too-long expression otherwise.
  if (!meter.bytes(text.size())) {
    if (meter.call_budget_spent())
      return base::err(Error::parse_limit(base::CallBudget::exceeded_message(), 0));
    return base::err(Error::parse_limit("Expression too long", 0));
  }
  Ast ast;
  // The lexer requires ast.strings to begin with the whole text; decoded names are appended after
  // it.
  ast.strings.reserve(text.size() + 16);
  // Copied in pieces, polling between them as the lexer's scans do.
  for (size_t from = 0; from < text.size(); from += kPollBytes) {
    ast.strings.append(text.substr(from, kPollBytes));
    if (base::interrupt::poll()) return base::err(Error::parse_limit("Expression interrupted", 0));
  }
  ast.text_size = static_cast<uint32_t>(text.size());
  // About a node for every two bytes of an ordinary expression; a huge text
  // grows the vector as its nodes come, within the node limit.
  ast.nodes.reserve(std::min<size_t>(text.size() / 2 + 4, 1024));
  Parser parser(text, runtime, ast, meter);
  // On any parse error the partly built Ast is dropped with this frame.
  QUORUM_TRY(ast.root, parser.parse_root());
  return ast;
}

}  // namespace jmespath
