/*
 * Turns program text into a syntax tree whose nodes, arrays and decoded literals live in the arena
 * of a `Program`, by recursive descent over the lexer's tokens with one token of lookahead in
 * `tok_`. The public `parse` first bounds the text size and checks its UTF-8, polling for an
 * interrupt between pieces, then builds the `Program` and runs `Parser::parse_file`. The parser
 * keeps only its first error: from then on the current token reads as end of file so every loop
 * unwinds, and failed allocations hand back shared scratch nodes so callers need no null checks.
 * Counters for loops, functions and blocks let statements check their context (`break`, `return`,
 * `load`), while `DepthGuard`, expression heights and a node count bound recursion depth and tree
 * size.
 */
#include "lib/starlark/parser.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "lib/base/interrupt.hpp"
#include "lib/base/native_stack.hpp"
#include "lib/base/utf8.hpp"
#include "lib/starlark/lexer.hpp"
#include "lib/starlark/limits.hpp"

namespace starlark {
namespace {

// The names of one parameter list or call, for finding a repeated one: a
// short list is scanned, a long one hashed, so that checking stays linear.
class NameSet {
 public:
  // False when `name` was added before.
  bool add(std::string_view name) {
    // Once the hash set is filled it holds every name, so all later lookups go there;
    // `insert(...).second` is false for a name already present.
    if (!hashed_.empty()) return hashed_.insert(name).second;
    // While fewer than kFew names are held, a linear scan costs at most 15 comparisons per add.
    if (std::find(few_.begin(), few_.end(), name) != few_.end()) return false;
    few_.push_back(name);
    // On the 16th distinct name all names are copied into the hash set; `few_` is no longer read
    // after that because `hashed_` is then non-empty. Example: adds 1 to 16 scan `few_`, the 17th
    // only touches `hashed_`.
    if (few_.size() == kFew) hashed_.insert(few_.begin(), few_.end());
    return true;
  }

 private:
  static constexpr size_t kFew = 16;
  // The views are not copied: the names added in this file view the source text, which outlives
  // the set.
  std::vector<std::string_view> few_;
  std::unordered_set<std::string_view> hashed_;
};

// ORDER BINOP
constexpr std::string_view kBinOpNames[] = {
    "or", "and", "==", "!=", "<", ">", "<=", ">=", "in", "not in", "|",
    "^",  "&",   "<<", ">>", "-", "+", "*",  "/",  "//", "%"};

// Precedence levels, loosest first. `not` sits between `and` and the
// comparisons.
enum Prec : int {
  // Levels step by one from 1 so that `parse_test_prec(info.prec + 1)` names the next tighter
  // level; `parse_test` enters at kPrecOr.
  kPrecOr = 1,
  kPrecAnd,
  // A `not` prefix is taken only when the current minimum level is at most this, so `not a == b`
  // parses as `not (a == b)` and `a == not b` is refused, the `not` then meeting the operand
  // parser.
  kPrecNot,
  // Every comparison, `in` and `not in` share this one level, which is what lets the
  // non-association check see them as neighbours.
  kPrecCompare,
  kPrecPipe,
  kPrecCaret,
  kPrecAmp,
  kPrecShift,
  kPrecAdd,
  kPrecMul,
};

// The operator a token stands for and the level it binds at.
struct OpInfo {
  BinOp op;
  int prec;
};

// False for any other token, which ends the precedence loop; `not in` is two tokens and so is
// built in `parse_test_prec` instead.
bool binop_of(Tok t, OpInfo& info) {
  switch (t) {
    case Tok::kOr:
      info = {BinOp::kOr, kPrecOr};
      return true;
    case Tok::kAnd:
      info = {BinOp::kAnd, kPrecAnd};
      return true;
    case Tok::kEqEq:
      info = {BinOp::kEq, kPrecCompare};
      return true;
    case Tok::kNe:
      info = {BinOp::kNe, kPrecCompare};
      return true;
    case Tok::kLt:
      info = {BinOp::kLt, kPrecCompare};
      return true;
    case Tok::kGt:
      info = {BinOp::kGt, kPrecCompare};
      return true;
    case Tok::kLe:
      info = {BinOp::kLe, kPrecCompare};
      return true;
    case Tok::kGe:
      info = {BinOp::kGe, kPrecCompare};
      return true;
    case Tok::kIn:
      info = {BinOp::kIn, kPrecCompare};
      return true;
    case Tok::kPipe:
      info = {BinOp::kPipe, kPrecPipe};
      return true;
    case Tok::kCaret:
      info = {BinOp::kCaret, kPrecCaret};
      return true;
    case Tok::kAmp:
      info = {BinOp::kAmp, kPrecAmp};
      return true;
    case Tok::kLtLt:
      info = {BinOp::kShl, kPrecShift};
      return true;
    case Tok::kGtGt:
      info = {BinOp::kShr, kPrecShift};
      return true;
    case Tok::kMinus:
      info = {BinOp::kMinus, kPrecAdd};
      return true;
    case Tok::kPlus:
      info = {BinOp::kPlus, kPrecAdd};
      return true;
    case Tok::kStar:
      info = {BinOp::kStar, kPrecMul};
      return true;
    case Tok::kSlash:
      info = {BinOp::kSlash, kPrecMul};
      return true;
    case Tok::kSlashSlash:
      info = {BinOp::kSlashSlash, kPrecMul};
      return true;
    case Tok::kPercent:
      info = {BinOp::kPercent, kPrecMul};
      return true;
    default:
      return false;
  }
}

// Maps an augmented assignment token to the binary operator it applies; also consulted by
// `terminates_expr_list`, so `a, += 1` reaches the trailing-comma error.
bool augop_of(Tok t, BinOp& op) {
  switch (t) {
    case Tok::kPlusEq:
      op = BinOp::kPlus;
      return true;
    case Tok::kMinusEq:
      op = BinOp::kMinus;
      return true;
    case Tok::kStarEq:
      op = BinOp::kStar;
      return true;
    case Tok::kSlashEq:
      op = BinOp::kSlash;
      return true;
    case Tok::kSlashSlashEq:
      op = BinOp::kSlashSlash;
      return true;
    case Tok::kPercentEq:
      op = BinOp::kPercent;
      return true;
    case Tok::kAmpEq:
      op = BinOp::kAmp;
      return true;
    case Tok::kPipeEq:
      op = BinOp::kPipe;
      return true;
    case Tok::kCaretEq:
      op = BinOp::kCaret;
      return true;
    case Tok::kLtLtEq:
      op = BinOp::kShl;
      return true;
    case Tok::kGtGtEq:
      op = BinOp::kShr;
      return true;
    default:
      return false;
  }
}

class Parser {
 public:
  // Reads the first token at once; a lexer error on it already marks the parse failed.
  Parser(const Source& source, Program& program)
      : source_(source), lexer_(source), program_(program) {
    advance();
  }

  // Blank lines at top level are skipped; a statement that added nothing while leaving a token
  // other than newline or end of file is reported as unexpected.
  void parse_file() {
    std::vector<Stmt*> stmts;
    while (tok_.kind != Tok::kEof) {
      if (tok_.kind == Tok::kNewline) {
        advance();
        continue;
      }
      size_t before = stmts.size();
      parse_statement(stmts);
      // After a failure the tree is only kept to be discarded by `parse`.
      if (failed_) break;
      if (stmts.size() == before && tok_.kind != Tok::kEof && tok_.kind != Tok::kNewline) {
        fail_here("unexpected " + std::string(token_name(tok_.kind)));
      }
    }
    program_.stmts = seq(stmts);
  }

  bool failed() const { return failed_; }
  // Moves the error out; call once, after `failed()` is true.
  Error take_error() { return std::move(error_); }

 private:
  // --- Token handling and errors -------------------------------------------

  void advance() {
    // After a failure `tok_` stays the end-of-file token and the lexer is never read again.
    if (failed_) return;
    // The end of the token being consumed, which `span_from` uses to end a node's span at its last
    // token.
    prev_end_ = tok_.span.end;
    tok_ = lexer_.next();
    // The lexer reports its own errors as a kError token whose text is the message.
    if (tok_.kind == Tok::kError) fail(tok_.text, tok_.span);
  }

  // Records the first error; every later token reads as end of file, so all
  // loops end and the tree built after it is never used.
  void fail(std::string message, Span span) {
    // Later errors are dropped, so the message always describes the first problem found.
    if (failed_) return;
    failed_ = true;
    error_.message = std::move(message);
    error_.has_span = true;
    error_.span = span;
    // The error span becomes the position of the pretend end of file, so nodes made after it get
    // spans at the error.
    tok_ = Token{};
    tok_.kind = Tok::kEof;
    tok_.span = span;
  }
  void fail_here(std::string message) { fail(std::move(message), tok_.span); }
  void fail_got(std::string_view want) {
    fail_here("got " + std::string(token_name(tok_.kind)) + ", want " + std::string(want));
  }

  bool accept(Tok t) {
    if (tok_.kind != t) return false;
    advance();
    return true;
  }
  // Consumes `t`, or fails with "got X, want Y".
  uint32_t expect(Tok t) {
    // Returns the start offset of the token found where `t` was wanted, whether it matched or not.
    uint32_t begin = tok_.span.begin;
    if (tok_.kind != t) {
      fail_got(token_name(t));
      return begin;
    }
    advance();
    return begin;
  }

  // --- Allocation -----------------------------------------------------------

  template <class T>
  T* node(Span span) {
    // The count rises even after a failure, but the limit error is raised only while no other
    // error is recorded.
    if (++program_.num_nodes > kMaxNodes && !failed_) {
      fail("program size limit exceeded: more than " + std::to_string(kMaxNodes) + " syntax nodes",
           span);
    }
    // The arena returns null once its byte budget is spent.
    T* n = program_.arena.make<T>();
    if (n == nullptr) {
      // The node budget keeps the arena far below its own budget.
      if (!failed_) fail("program size limit exceeded", span);
      // Every failed allocation of one type on this thread shares that scratch object, so its
      // contents are meaningless; the tree is discarded after a failure, so they are not used.
      n = &scratch<T>();
    }
    n->span = span;
    return n;
  }
  // A throwaway node used only after a failure.
  template <class T>
  T& scratch() {
    // One default-constructed object per node type per thread.
    static thread_local T t;
    return t;
  }

  template <class T>
  Seq<T> seq(const std::vector<T>& v) {
    Seq<T> s;
    if (v.empty()) return s;
    s.data = program_.arena.make_array<T>(v.size());
    if (s.data == nullptr) {
      if (!failed_) fail("program size limit exceeded", tok_.span);
      return Seq<T>{};
    }
    std::copy(v.begin(), v.end(), s.data);
    s.size = static_cast<uint32_t>(v.size());
    return s;
  }

  // Copies text into the arena because the token's decoded text is replaced on the next advance;
  // an empty string gives an empty view with no allocation.
  std::string_view intern(const std::string& s) {
    if (s.empty()) return {};
    char* p = program_.arena.make_array<char>(s.size());
    if (p == nullptr) {
      if (!failed_) fail("program size limit exceeded", tok_.span);
      return {};
    }
    std::copy(s.begin(), s.end(), p);
    return std::string_view(p, s.size());
  }

  // Sets an expression's height from its children and enforces the bound.
  void set_height(Expr* e, std::initializer_list<const Expr*> children) {
    // Absent children such as omitted slice bounds are skipped. Example: children of heights 2 and
    // 5 give height 6.
    int h = 0;
    for (const Expr* c : children) {
      if (c != nullptr) h = std::max<int>(h, c->height);
    }
    set_height_value(e, h + 1);
  }
  void set_height_value(Expr* e, int h) {
    // Reported once; the stored height is clamped to one past the bound so a deeper tree does not
    // keep climbing.
    if (h > kMaxExpressionHeight && !failed_) {
      fail("nesting limit exceeded: expression deeper than " +
               std::to_string(kMaxExpressionHeight) + " levels",
           e->span);
    }
    e->height = static_cast<uint16_t>(std::min(h, kMaxExpressionHeight + 1));
  }

  // Bounds the parser's own recursion.
  struct DepthGuard {
    // Raises `depth_` on entry and lowers it in the destructor even when the check failed, so the
    // count stays balanced; it checks both the level count and the native stack room left above
    // the floor taken when the parser was built.
    explicit DepthGuard(Parser& p)
        : p_(p),
          ok_(++p_.depth_ <= kMaxParseDepth && base::NativeStack::has_room(p_.stack_floor_)) {
      if (!ok_ && !p_.failed_) {
        p_.fail_here("nesting limit exceeded: brackets, blocks and operators nested deeper than " +
                     (p_.depth_ > kMaxParseDepth ? std::to_string(kMaxParseDepth) + " levels"
                                                 : std::string("the thread's stack allows")));
      }
    }
    ~DepthGuard() { --p_.depth_; }
    bool ok() const { return ok_; }
    Parser& p_;
    bool ok_;
  };

  // A nameless identifier at the current token, returned where parsing cannot go on so callers
  // always receive a non-null expression.
  Expr* bad_expr() {
    Ident* id = node<Ident>(tok_.span);
    id->kind = ExprKind::kIdent;
    return id;
  }

  // The end is never before the start: with begin 10 and prev_end_ 7, for a node that consumed no
  // token yet, the span is {10, 10}.
  Span span_from(uint32_t begin) const { return {begin, std::max(begin, prev_end_)}; }

  // --- Statements -----------------------------------------------------------

  void parse_statement(std::vector<Stmt*>& out) {
    // Compound statements are chosen by their keyword; an indent or outdent token here means
    // indentation where no block begins.
    switch (tok_.kind) {
      case Tok::kDef:
        out.push_back(parse_def());
        return;
      case Tok::kIf:
        out.push_back(parse_if());
        return;
      case Tok::kFor:
        out.push_back(parse_for());
        return;
      case Tok::kIndent:
        fail_here("unexpected indentation");
        return;
      case Tok::kOutdent:
        fail_here("unexpected unindent");
        return;
      default:
        parse_simple_statement(out);
    }
  }

  void parse_simple_statement(std::vector<Stmt*>& out) {
    // Small statements separated by `;`; a `;` right before the newline or end of file is accepted
    // as trailing.
    for (;;) {
      out.push_back(parse_small_statement());
      if (failed_) return;
      if (tok_.kind != Tok::kSemi) break;
      advance();
      if (tok_.kind == Tok::kNewline || tok_.kind == Tok::kEof) break;
    }
    // The last line of a file may end without a newline; elsewhere a newline must follow.
    if (tok_.kind != Tok::kEof) {
      if (tok_.kind != Tok::kNewline) {
        fail_got("newline");
        return;
      }
      advance();
    }
  }

  Stmt* simple(StmtKind kind, uint32_t begin) {
    Stmt* s = node<Stmt>(span_from(begin));
    s->kind = kind;
    return s;
  }

  Stmt* parse_small_statement() {
    uint32_t begin = tok_.span.begin;
    switch (tok_.kind) {
      case Tok::kPass:
        advance();
        return simple(StmtKind::kPass, begin);
      case Tok::kBreak:
      case Tok::kContinue: {
        Tok t = tok_.kind;
        advance();
        // `loop_depth_` counts loops of the current function only, since `def` and `lambda` reset
        // it; the node is still built after this error.
        if (loop_depth_ == 0) {
          fail(std::string(t == Tok::kBreak ? "break" : "continue") + " not in a loop",
               span_from(begin));
        }
        return simple(t == Tok::kBreak ? StmtKind::kBreak : StmtKind::kContinue, begin);
      }
      case Tok::kReturn: {
        advance();
        // `func_depth_` is raised by both `def` and `lambda`, but a lambda's body is an
        // expression, so only `def` bodies can reach this.
        if (func_depth_ == 0) fail("return statement not within a function", span_from(begin));
        ReturnStmt* r = node<ReturnStmt>(span_from(begin));
        r->kind = StmtKind::kReturn;
        r->x = nullptr;
        // A bare `return` keeps a null value.
        if (tok_.kind != Tok::kNewline && tok_.kind != Tok::kSemi && tok_.kind != Tok::kEof) {
          r->x = parse_expr(false);
        }
        // Recomputed so the span covers the returned expression.
        r->span = span_from(begin);
        return r;
      }
      case Tok::kLoad:
        return parse_load();
      default:
        break;
    }
    // Anything else starts with an expression list, which becomes a target, an augmented target,
    // an annotated name or an expression statement depending on the token after it.
    Expr* lhs = parse_expr(false);
    if (failed_) return &scratch<Stmt>();
    if (tok_.kind == Tok::kEq) {
      // Checked before the `=` is consumed so the error points at the target.
      check_target(lhs, false);
      advance();
      // The empty span is a placeholder until the right side is read; the same pattern recurs for
      // other nodes built before their last token.
      AssignStmt* a = node<AssignStmt>(Span{});
      a->kind = StmtKind::kAssign;
      a->lhs = lhs;
      a->rhs = parse_expr(false);
      a->span = span_from(begin);
      // In `a = b = c` the second `=` is left as the current token and refused here.
      if (tok_.kind == Tok::kEq) fail_here("chained assignment is not supported");
      return a;
    }
    BinOp op;
    if (augop_of(tok_.kind, op)) {
      // Augmented assignment takes only a single name, index or attribute; tuples and lists are
      // refused.
      check_target(lhs, true);
      advance();
      AugAssignStmt* a = node<AugAssignStmt>(Span{});
      a->kind = StmtKind::kAugAssign;
      a->op = op;
      a->lhs = lhs;
      a->rhs = parse_expr(false);
      a->span = span_from(begin);
      return a;
    }
    if (tok_.kind == Tok::kColon) {
      // `name: Type = value`
      if (lhs->kind != ExprKind::kIdent) {
        // For example `x.y: int = 1` is refused, while `x: int = 1` is accepted.
        fail("only a plain name may carry a type annotation", lhs->span);
        return &scratch<Stmt>();
      }
      advance();
      AssignStmt* a = node<AssignStmt>(Span{});
      a->kind = StmtKind::kAssign;
      a->lhs = lhs;
      // The annotation is a single expression and the value is required, so `x: int` alone fails
      // at the `=`.
      a->type_expr = parse_test();
      expect(Tok::kEq);
      a->rhs = parse_expr(false);
      a->span = span_from(begin);
      return a;
    }
    ExprStmt* s = node<ExprStmt>(span_from(begin));
    s->kind = StmtKind::kExpr;
    s->x = lhs;
    return s;
  }

  // Assignment targets: names, x[i], x.f, and tuples or lists of targets.
  void check_target(Expr* e, bool augmented) {
    // Tuple and list items are checked recursively for plain assignment, so `(a, [b, c]) = v` is
    // accepted and `a + 1 = 2` is refused.
    switch (e->kind) {
      case ExprKind::kIdent:
      case ExprKind::kIndex:
      case ExprKind::kDot:
        return;
      case ExprKind::kTuple:
      case ExprKind::kList:
        if (!augmented) {
          for (Expr* item : static_cast<SeqExpr*>(e)->items) check_target(item, false);
          return;
        }
        break;
      default:
        break;
    }
    fail(augmented ? "cannot perform augmented assignment to this expression"
                   : "cannot assign to this expression",
         e->span);
  }

  Stmt* parse_load() {
    uint32_t begin = tok_.span.begin;
    advance();
    // `block_depth_` counts suites being read, so a `load` inside any `if`, `for` or `def` body is
    // refused.
    if (func_depth_ > 0 || block_depth_ > 0) {
      fail("load statement not at top level", span_from(begin));
      return &scratch<Stmt>();
    }
    expect(Tok::kLParen);
    LoadStmt* l = node<LoadStmt>(Span{});
    l->kind = StmtKind::kLoad;
    // The module must be a string literal; on failure the partly filled node is returned.
    if (tok_.kind != Tok::kString) {
      fail_here("first operand of load statement must be a string literal");
      return l;
    }
    l->module = intern(tok_.text);
    advance();
    std::vector<Ident*> locals;
    std::vector<std::string_view> remotes;
    while (accept(Tok::kComma)) {
      if (tok_.kind == Tok::kRParen) break;
      // The `"name"` form uses the same interned text as both local and remote name; whether it is
      // a valid local name is checked below.
      if (tok_.kind == Tok::kString) {
        Ident* id = node<Ident>(tok_.span);
        id->kind = ExprKind::kIdent;
        id->name = intern(tok_.text);
        remotes.push_back(id->name);
        locals.push_back(id);
        advance();
      } else if (tok_.kind == Tok::kIdent) {
        Ident* id = node<Ident>(tok_.span);
        id->kind = ExprKind::kIdent;
        // The `local="remote"` form: the local name views the source text, the remote one is the
        // decoded literal, interned.
        id->name = source_.text().substr(tok_.span.begin, tok_.span.end - tok_.span.begin);
        advance();
        expect(Tok::kEq);
        if (tok_.kind != Tok::kString) {
          fail_here("original name of loaded symbol must be quoted: " + std::string(id->name) +
                    "=\"originalname\"");
          return l;
        }
        remotes.push_back(intern(tok_.text));
        locals.push_back(id);
        advance();
      } else {
        fail_here("load operand must be \"name\" or localname=\"name\" (got " +
                  std::string(token_name(tok_.kind)) + ")");
        return l;
      }
    }
    expect(Tok::kRParen);
    // `load("m")` with no symbols is refused, unless an earlier error already stands.
    if (locals.empty() && !failed_) {
      fail("load statement must import at least 1 symbol", span_from(begin));
    }
    for (Ident* id : locals) {
      // Local names starting with `_` or not shaped like identifiers are refused, for example
      // `"a-b"`; only the first bad name is reported.
      if (id->name.empty() || id->name[0] == '_' || !valid_identifier(id->name)) {
        fail("load: invalid name `" + std::string(id->name) + "`", id->span);
        break;
      }
    }
    l->locals = seq(locals);
    l->remotes = seq(remotes);
    l->span = span_from(begin);
    return l;
  }

  // ASCII letters of either case (folded by setting bit 0x20), `_`, any byte of 0x80 or above, and
  // digits except in first place. Example: `x1` passes, `1x` fails.
  static bool valid_identifier(std::string_view s) {
    if (s.empty()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
      if (!(letter || c == '_' || c >= 0x80 || (i > 0 && c >= '0' && c <= '9'))) return false;
    }
    return true;
  }

  // A suite is either an indented block after the newline or the simple statements on the colon's
  // own line; it is guarded because blocks nest through `if`, `for` and `def`.
  Seq<Stmt*> parse_suite() {
    DepthGuard guard(*this);
    std::vector<Stmt*> body;
    // Returns before raising `block_depth_`, so the counter stays balanced on this path.
    if (!guard.ok()) return {};
    ++block_depth_;
    if (tok_.kind == Tok::kNewline) {
      advance();
      if (tok_.kind != Tok::kIndent) {
        fail_here("expected an indented block");
      } else {
        advance();
        // An error turns the token into end of file, which also ends this loop.
        while (tok_.kind != Tok::kOutdent && tok_.kind != Tok::kEof) {
          if (tok_.kind == Tok::kNewline) {
            advance();
            continue;
          }
          parse_statement(body);
          if (failed_) break;
        }
        // Consumes the closing outdent when one is there.
        accept(Tok::kOutdent);
      }
    } else {
      parse_simple_statement(body);
    }
    --block_depth_;
    return seq(body);
  }

  // An `elif` chain is read in a loop, each branch's IfStmt becoming the
  // else body of the one before, so that its length costs no native depth.
  Stmt* parse_if() {
    IfStmt* first = nullptr;
    IfStmt* last = nullptr;
    do {
      uint32_t begin = tok_.span.begin;
      advance();  // if or elif
      IfStmt* s = node<IfStmt>(Span{});
      s->kind = StmtKind::kIf;
      s->cond = parse_test();
      s->span = span_from(begin);
      expect(Tok::kColon);
      s->then_body = parse_suite();
      if (last == nullptr) {
        first = s;
      } else {
        // Each `elif` branch becomes the one-element else body of the branch before it.
        last->else_body = seq(std::vector<Stmt*>{s});
      }
      last = s;
    } while (tok_.kind == Tok::kElif && !failed_);
    // A final `else` attaches to the last branch: `if a: … elif b: … else: …` gives If(a,
    // else=[If(b, else=…)]).
    if (tok_.kind == Tok::kElse && !failed_) {
      advance();
      expect(Tok::kColon);
      last->else_body = parse_suite();
    }
    return first;
  }

  Stmt* parse_for() {
    uint32_t begin = tok_.span.begin;
    advance();
    ForStmt* s = node<ForStmt>(Span{});
    s->kind = StmtKind::kFor;
    // Targets are read as primary expressions so that the `in` after them is not taken as a
    // membership operator.
    s->target = parse_loop_variables();
    check_target(s->target, false);
    expect(Tok::kIn);
    s->iterable = parse_expr(false);
    s->span = span_from(begin);
    expect(Tok::kColon);
    // Raised only around the body, so `break` is accepted there and nowhere in the header.
    ++loop_depth_;
    s->body = parse_suite();
    --loop_depth_;
    return s;
  }

  // LoopVariables = PrimaryExpr {',' PrimaryExpr}; no trailing comma.
  Expr* parse_loop_variables() {
    uint32_t begin = tok_.span.begin;
    Expr* first = parse_primary_with_suffix();
    if (tok_.kind != Tok::kComma) return first;
    std::vector<Expr*> items{first};
    while (accept(Tok::kComma)) {
      // `for a, in x` is refused.
      if (tok_.kind == Tok::kIn) {
        fail_here("unparenthesized tuple with trailing comma");
        break;
      }
      items.push_back(parse_primary_with_suffix());
      if (failed_) break;
    }
    // More than one target becomes a tuple; a single one is returned as is.
    SeqExpr* t = node<SeqExpr>(span_from(begin));
    t->kind = ExprKind::kTuple;
    t->items = seq(items);
    set_height_items(t, items);
    return t;
  }

  // An empty list gives height 1.
  void set_height_items(Expr* e, const std::vector<Expr*>& items) {
    int h = 0;
    for (Expr* c : items) h = std::max<int>(h, c->height);
    set_height_value(e, h + 1);
  }

  Stmt* parse_def() {
    uint32_t begin = tok_.span.begin;
    advance();
    DefStmt* s = node<DefStmt>(Span{});
    s->kind = StmtKind::kDef;
    Ident* name = node<Ident>(tok_.span);
    name->kind = ExprKind::kIdent;
    if (tok_.kind != Tok::kIdent) {
      fail_got("identifier");
      return s;
    }
    name->name = source_.text().substr(tok_.span.begin, tok_.span.end - tok_.span.begin);
    advance();
    s->name = name;
    // The FuncDef is allocated directly rather than through `node`, so it adds nothing to the node
    // count and its span is set later.
    FuncDef* def = program_.arena.make<FuncDef>();
    if (def == nullptr) {
      fail("program size limit exceeded", tok_.span);
      return s;
    }
    s->def = def;
    def->name = name->name;
    expect(Tok::kLParen);
    parse_params(def, Tok::kRParen, true);
    expect(Tok::kRParen);
    // Optional return annotation after `->`.
    if (accept(Tok::kArrow)) def->return_type_expr = parse_test();
    def->span = span_from(begin);
    s->span = def->span;
    expect(Tok::kColon);
    // The body starts outside any loop; the enclosing count is restored after it so a `break`
    // after the `def` in an enclosing loop still passes.
    int saved_loops = loop_depth_;
    loop_depth_ = 0;
    ++func_depth_;
    def->body = parse_suite();
    --func_depth_;
    loop_depth_ = saved_loops;
    return s;
  }

  // Parameters up to `close`. Checks their order (required, optional, then
  // `*` or `*args`, keyword-only ones, `**kwargs` last) and their names.
  void parse_params(FuncDef* def, Tok close, bool annotations) {
    std::vector<Param> params;
    bool seen_optional = false, seen_star = false, seen_kwargs = false;
    while (tok_.kind != close && tok_.kind != Tok::kEof) {
      Param p{};
      p.span = tok_.span;
      if (tok_.kind == Tok::kSlash) {
        fail_here("/ positional-only-arguments is not allowed in this dialect");
        return;
      }
      if (seen_kwargs) {
        fail_here("no parameter may follow **kwargs");
        return;
      }
      if (tok_.kind == Tok::kStar) {
        advance();
        if (seen_star) {
          fail("multiple * parameters not allowed", span_from(p.span.begin));
          return;
        }
        seen_star = true;
        if (tok_.kind == Tok::kIdent) {
          p.kind = Param::kStarArgs;
          p.name = ident_text();
          advance();
        } else {
          p.kind = Param::kBareStar;
        }
      } else if (tok_.kind == Tok::kStarStar) {
        advance();
        p.kind = Param::kKwargs;
        if (tok_.kind != Tok::kIdent) {
          fail_got("identifier");
          return;
        }
        p.name = ident_text();
        advance();
        seen_kwargs = true;
      } else if (tok_.kind == Tok::kIdent) {
        p.name = ident_text();
        advance();
        p.kind = Param::kRequired;
      } else {
        fail_got("parameter name");
        return;
      }
      if (annotations && p.kind != Param::kBareStar && accept(Tok::kColon)) {
        p.type_expr = parse_test();
      }
      // A default makes a parameter optional; a required one may follow optional ones only after
      // `*`. Example: `def f(a=1, *, b)` is accepted, `def f(a=1, b)` refused.
      if (p.kind == Param::kRequired && accept(Tok::kEq)) {
        p.kind = Param::kOptional;
        p.default_value = parse_test();
        seen_optional = true;
      } else if (p.kind == Param::kRequired && seen_optional && !seen_star) {
        fail("required parameter may not follow optional", span_from(p.span.begin));
        return;
      }
      p.span = span_from(p.span.begin);
      params.push_back(p);
      if (failed_) return;
      if (tok_.kind == close) break;
      expect(Tok::kComma);
    }
    // A bare `*` must be followed by a keyword-only parameter.
    for (size_t i = 0; i < params.size(); ++i) {
      if (params[i].kind == Param::kBareStar &&
          (i + 1 == params.size() || params[i + 1].kind == Param::kKwargs)) {
        fail("bare * must be followed by keyword-only parameters", params[i].span);
        return;
      }
    }
    // A bare `*` has an empty name and is skipped here.
    NameSet names;
    for (const Param& p : params) {
      if (!p.name.empty() && !names.add(p.name)) {
        fail("duplicate parameter: " + std::string(p.name), p.span);
        return;
      }
    }
    // Copied into the arena first, so the slot pointers below point into arena memory and not into
    // the local vector.
    def->params = seq(params);
    // Slot layout: positional, keyword-only, *args, **kwargs.
    std::vector<Param*> slots;
    bool after_star = false;
    // First pass: plain parameters before any `*` are the positional ones.
    for (Param& p : def->params) {
      if (p.kind == Param::kRequired || p.kind == Param::kOptional) {
        if (!after_star) {
          slots.push_back(&p);
          ++def->num_positional;
        }
      } else if (p.kind == Param::kBareStar || p.kind == Param::kStarArgs) {
        after_star = true;
      }
    }
    after_star = false;
    // Second pass: plain parameters after `*` or `*args` are keyword-only.
    for (Param& p : def->params) {
      if (p.kind == Param::kRequired || p.kind == Param::kOptional) {
        if (after_star) {
          slots.push_back(&p);
          ++def->num_kwonly;
        }
      } else if (p.kind == Param::kBareStar || p.kind == Param::kStarArgs) {
        after_star = true;
      }
    }
    for (Param& p : def->params) {
      if (p.kind == Param::kStarArgs) {
        slots.push_back(&p);
        def->has_varargs = true;
      }
    }
    for (Param& p : def->params) {
      if (p.kind == Param::kKwargs) {
        slots.push_back(&p);
        def->has_kwargs = true;
      }
    }
    def->slots = seq(slots);
  }

  // A view of the current token in the source text, with no copy.
  std::string_view ident_text() const {
    return source_.text().substr(tok_.span.begin, tok_.span.end - tok_.span.begin);
  }

  // --- Expressions ----------------------------------------------------------

  // Expressions = Expression {',' Expression}; a trailing comma only inside
  // parentheses. More than one gives a tuple.
  Expr* parse_expr(bool in_parens) {
    // `in_parens` is true only inside parentheses, where `(1,)` is accepted; `x = 1,` is refused.
    uint32_t begin = tok_.span.begin;
    Expr* x = parse_test();
    if (tok_.kind != Tok::kComma) return x;
    std::vector<Expr*> items{x};
    while (accept(Tok::kComma)) {
      // A comma followed by a closing token ends the list as a trailing comma.
      if (terminates_expr_list()) {
        if (!in_parens) fail("unparenthesized tuple with trailing comma", span_from(begin));
        break;
      }
      items.push_back(parse_test());
      if (failed_) break;
    }
    SeqExpr* t = node<SeqExpr>(span_from(begin));
    t->kind = ExprKind::kTuple;
    t->items = seq(items);
    set_height_items(t, items);
    return t;
  }

  // The tokens that may follow an expression list, including every augmented assignment operator.
  bool terminates_expr_list() const {
    switch (tok_.kind) {
      case Tok::kRParen:
      case Tok::kRBracket:
      case Tok::kRBrace:
      case Tok::kNewline:
      case Tok::kEof:
      case Tok::kSemi:
      case Tok::kEq:
      case Tok::kColon:
        return true;
      default: {
        BinOp op;
        return augop_of(tok_.kind, op);
      }
    }
  }

  // Test = LambdaExpr | IfExpr | binary expression.
  Expr* parse_test() {
    DepthGuard guard(*this);
    if (!guard.ok()) return bad_expr();
    uint32_t begin = tok_.span.begin;
    // A lambda is a whole test; its body may itself be conditional.
    if (tok_.kind == Tok::kLambda) return parse_lambda(true);
    Expr* x = parse_test_prec(kPrecOr);
    if (tok_.kind != Tok::kIf) return x;
    advance();
    CondExpr* c = node<CondExpr>(Span{});
    c->kind = ExprKind::kCond;
    c->then_expr = x;
    // The condition is read at kPrecOr and cannot itself be an unparenthesized conditional, while
    // the else branch is a full test, so `a if b else c if d else e` nests to the right.
    c->cond = parse_test_prec(kPrecOr);
    if (tok_.kind != Tok::kElse) {
      fail("conditional expression without else clause", span_from(begin));
      return c;
    }
    advance();
    c->else_expr = parse_test();
    c->span = span_from(begin);
    set_height(c, {c->cond, c->then_expr, c->else_expr});
    return c;
  }

  // As parse_test, but a conditional expression is not taken (comprehension
  // clauses).
  Expr* parse_test_no_cond() {
    // Used for comprehension filters so that `[x for x in y if p if q]` reads as two `if` clauses
    // rather than a conditional.
    DepthGuard guard(*this);
    if (!guard.ok()) return bad_expr();
    if (tok_.kind == Tok::kLambda) return parse_lambda(false);
    return parse_test_prec(kPrecOr);
  }

  // `allow_cond` carries the no-conditional context of a comprehension into the lambda body.
  Expr* parse_lambda(bool allow_cond) {
    uint32_t begin = tok_.span.begin;
    advance();
    // Allocated before the node; on failure the lambda is returned without a FuncDef.
    FuncDef* def = program_.arena.make<FuncDef>();
    LambdaExpr* l = node<LambdaExpr>(Span{});
    l->kind = ExprKind::kLambda;
    if (def == nullptr) {
      fail("program size limit exceeded", tok_.span);
      return l;
    }
    l->def = def;
    def->name = "lambda";
    // Lambda parameters end at the colon and take no annotations.
    parse_params(def, Tok::kColon, false);
    expect(Tok::kColon);
    // As in `parse_def`, the body starts outside any loop.
    int saved_loops = loop_depth_;
    loop_depth_ = 0;
    ++func_depth_;
    def->lambda_body = allow_cond ? parse_test() : parse_test_no_cond();
    --func_depth_;
    loop_depth_ = saved_loops;
    l->span = span_from(begin);
    def->span = l->span;
    set_height(l, {def->lambda_body});
    return l;
  }

  // Binary operators by precedence climbing. Comparisons do not associate:
  // `a < b < c` is refused.
  Expr* parse_test_prec(int min_prec) {
    DepthGuard guard(*this);
    if (!guard.ok()) return bad_expr();
    uint32_t begin = tok_.span.begin;
    Expr* x;
    // The operand of `not` is read at kPrecNot, so `not a and b` is `(not a) and b` while `not a
    // == b` is `not (a == b)`.
    if (tok_.kind == Tok::kNot && min_prec <= kPrecNot) {
      advance();
      UnaryExpr* u = node<UnaryExpr>(Span{});
      u->kind = ExprKind::kUnary;
      u->op = UnOp::kNot;
      u->x = parse_test_prec(kPrecNot);
      u->span = span_from(begin);
      set_height(u, {u->x});
      x = u;
    } else {
      x = parse_primary_with_suffix();
    }
    bool last_was_compare = false;
    BinOp last_op = BinOp::kEq;
    for (;;) {
      OpInfo info;
      Span op_span = tok_.span;
      // After an operand, `not` can only begin `not in`.
      if (tok_.kind == Tok::kNot) {
        // `not in`
        if (kPrecCompare < min_prec) break;
        advance();
        if (tok_.kind != Tok::kIn) {
          fail_got("in");
          return x;
        }
        info = {BinOp::kNotIn, kPrecCompare};
        // The operator span covers both `not` and `in`.
        op_span.end = tok_.span.end;
      } else if (!binop_of(tok_.kind, info) || info.prec < min_prec) {
        break;
      }
      // Two comparisons in a row at one level are refused: in `a < b + c < d` the `b + c` is one
      // operand and the second `<` then fails.
      if (info.prec == kPrecCompare) {
        if (last_was_compare) {
          fail(std::string(kBinOpNames[static_cast<int>(last_op)]) + " does not associate with " +
                   std::string(kBinOpNames[static_cast<int>(info.op)]) + " (use parentheses)",
               op_span);
          return x;
        }
        last_was_compare = true;
        last_op = info.op;
      } else {
        // Reset by any other operator, so `a < b and c < d` is accepted, each comparison being
        // read in its own call.
        last_was_compare = false;
      }
      advance();
      BinaryExpr* b = node<BinaryExpr>(Span{});
      b->kind = ExprKind::kBinary;
      b->op = info.op;
      b->x = x;
      // Reading the right operand one level tighter makes equal-level operators left-associative:
      // `a - b - c` is `(a - b) - c`.
      b->y = parse_test_prec(info.prec + 1);
      b->span = span_from(begin);
      set_height(b, {b->x, b->y});
      x = b;
      if (failed_) return x;
    }
    return x;
  }

  // Unary prefixes recurse here and bind tighter than any binary operator, so `-a * b` is `(-a) *
  // b`, while the suffixes bind tighter still, so `-x.y` is `-(x.y)`.
  Expr* parse_primary_with_suffix() {
    uint32_t begin = tok_.span.begin;
    if (tok_.kind == Tok::kMinus || tok_.kind == Tok::kPlus || tok_.kind == Tok::kTilde) {
      DepthGuard guard(*this);
      if (!guard.ok()) return bad_expr();
      UnOp op = tok_.kind == Tok::kMinus  ? UnOp::kMinus
                : tok_.kind == Tok::kPlus ? UnOp::kPlus
                                          : UnOp::kTilde;
      advance();
      UnaryExpr* u = node<UnaryExpr>(Span{});
      u->kind = ExprKind::kUnary;
      u->op = op;
      u->x = parse_primary_with_suffix();
      u->span = span_from(begin);
      set_height(u, {u->x});
      return u;
    }
    Expr* x = parse_operand();
    for (;;) {
      if (failed_) return x;
      if (tok_.kind == Tok::kDot) {
        advance();
        DotExpr* d = node<DotExpr>(Span{});
        d->kind = ExprKind::kDot;
        d->x = x;
        if (tok_.kind != Tok::kIdent) {
          fail_got("identifier");
          return d;
        }
        // The attribute name keeps its own span besides the span of the whole expression.
        d->name = ident_text();
        d->name_span = tok_.span;
        advance();
        d->span = span_from(begin);
        set_height(d, {x});
        x = d;
      } else if (tok_.kind == Tok::kLParen) {
        // `begin` is the start of the whole primary, so a chain like `a.b(c)[d]` gets spans that
        // all start at `a`.
        x = parse_call(x, begin);
      } else if (tok_.kind == Tok::kLBracket) {
        x = parse_index(x, begin);
      } else {
        return x;
      }
    }
  }

  Expr* parse_call(Expr* fn, uint32_t begin) {
    DepthGuard guard(*this);
    // On a depth failure the callee is returned unchanged.
    if (!guard.ok()) return fn;
    advance();  // (
    CallExpr* c = node<CallExpr>(Span{});
    c->kind = ExprKind::kCall;
    c->fn = fn;
    std::vector<Arg> args;
    // The call's height covers the callee and every argument value.
    int h = fn->height;
    while (tok_.kind != Tok::kRParen && tok_.kind != Tok::kEof) {
      Arg a{};
      a.span = tok_.span;
      if (accept(Tok::kStar)) {
        a.kind = Arg::kStar;
        a.value = parse_test();
      } else if (accept(Tok::kStarStar)) {
        a.kind = Arg::kStarStar;
        a.value = parse_test();
      } else {
        Expr* v = parse_test();
        // An `=` after a test turns it into a keyword argument only when the test is a plain name;
        // `f(a.b=1)` is refused.
        if (tok_.kind == Tok::kEq) {
          if (v->kind != ExprKind::kIdent) {
            fail("keyword argument must have form name=expr", v->span);
            return c;
          }
          advance();
          a.kind = Arg::kNamed;
          a.name = static_cast<Ident*>(v)->name;
          a.value = parse_test();
        } else {
          a.kind = Arg::kPositional;
          a.value = v;
        }
      }
      a.span = span_from(a.span.begin);
      if (failed_) return c;
      h = std::max<int>(h, a.value->height);
      args.push_back(a);
      // A trailing comma before `)` is accepted.
      if (tok_.kind == Tok::kRParen) break;
      expect(Tok::kComma);
    }
    expect(Tok::kRParen);
    c->span = span_from(begin);
    // Order: positional, named, *args, **kwargs; `f(a=1, *x)` is refused
    // because keyword arguments must come before *args.
    int stage = 0;  // 0 positional, 1 named, 2 after *args, 3 after **kwargs
    NameSet names;
    // Stops at the first error found.
    for (size_t i = 0; i < args.size() && !failed_; ++i) {
      const Arg& a = args[i];
      switch (a.kind) {
        case Arg::kPositional:
          if (stage == 1) fail("positional argument may not follow named", a.span);
          if (stage >= 2) fail("positional argument may not follow *args or **kwargs", a.span);
          break;
        case Arg::kNamed:
          if (stage >= 2) fail("keyword argument may not follow *args or **kwargs", a.span);
          stage = 1;
          if (!names.add(a.name)) {
            fail("keyword argument " + std::string(a.name) + " repeated", a.span);
          }
          break;
        case Arg::kStar:
          if (stage >= 2) fail("*args may not follow *args or **kwargs", a.span);
          stage = 2;
          break;
        case Arg::kStarStar:
          if (stage >= 3) fail("multiple **kwargs not allowed", a.span);
          stage = 3;
          break;
      }
    }
    // `star` and `star_star` point into the arena copy, not the local vector; if repeated ones
    // slip through they keep the last.
    c->args = seq(args);
    for (Arg& a : c->args) {
      if (a.kind == Arg::kPositional) ++c->num_positional;
      if (a.kind == Arg::kNamed) ++c->num_named;
      if (a.kind == Arg::kStar) c->star = &a;
      if (a.kind == Arg::kStarStar) c->star_star = &a;
    }
    set_height_value(c, h + 1);
    return c;
  }

  // The index is a full expression list, so `x[1, 2]` indexes with a tuple; a `]` right after it
  // makes a plain index, anything else a slice.
  Expr* parse_index(Expr* x, uint32_t begin) {
    DepthGuard guard(*this);
    if (!guard.ok()) return x;
    advance();  // [
    Expr* lo = nullptr;
    if (tok_.kind != Tok::kColon) {
      lo = parse_expr(false);
      if (tok_.kind == Tok::kRBracket) {
        advance();
        IndexExpr* ix = node<IndexExpr>(span_from(begin));
        ix->kind = ExprKind::kIndex;
        ix->x = x;
        ix->index = lo;
        set_height(ix, {x, lo});
        return ix;
      }
    }
    // Omitted parts of `x[lo:hi:step]` stay null; `x[::]` has all three null.
    SliceExpr* s = node<SliceExpr>(Span{});
    s->kind = ExprKind::kSlice;
    s->x = x;
    s->lo = lo;
    s->hi = nullptr;
    s->step = nullptr;
    // When a start was read but neither `]` nor `:` follows, this reports the token found.
    expect(Tok::kColon);
    if (tok_.kind != Tok::kColon && tok_.kind != Tok::kRBracket) s->hi = parse_test();
    if (accept(Tok::kColon)) {
      if (tok_.kind != Tok::kRBracket) s->step = parse_test();
    }
    expect(Tok::kRBracket);
    s->span = span_from(begin);
    set_height(s, {x, s->lo, s->hi, s->step});
    return s;
  }

  Expr* parse_operand() {
    uint32_t begin = tok_.span.begin;
    switch (tok_.kind) {
      case Tok::kIdent: {
        Ident* id = node<Ident>(tok_.span);
        id->kind = ExprKind::kIdent;
        id->name = ident_text();
        advance();
        return id;
      }
      case Tok::kInt: {
        IntLit* n = node<IntLit>(tok_.span);
        n->kind = ExprKind::kInt;
        n->value = tok_.int_value;
        // A big literal keeps its digit text and a constant number; otherwise only the value is
        // used.
        n->big = tok_.big;
        n->base = tok_.base;
        if (tok_.big) {
          n->digits = intern(tok_.text);
          // Big literals are numbered in the order read, one number each.
          n->constant = program_.num_big_constants++;
        }
        advance();
        return n;
      }
      case Tok::kFloat: {
        FloatLit* f = node<FloatLit>(tok_.span);
        f->kind = ExprKind::kFloat;
        f->value = tok_.float_value;
        advance();
        return f;
      }
      case Tok::kString: {
        StringLit* s = node<StringLit>(tok_.span);
        s->kind = ExprKind::kString;
        s->value = intern(tok_.text);
        // Each string literal gets its own constant number, even when the same text repeats.
        s->constant = program_.num_string_constants++;
        advance();
        return s;
      }
      case Tok::kLParen: {
        DepthGuard guard(*this);
        if (!guard.ok()) return bad_expr();
        advance();
        // `()` is the empty tuple.
        if (tok_.kind == Tok::kRParen) {
          advance();
          SeqExpr* t = node<SeqExpr>(span_from(begin));
          t->kind = ExprKind::kTuple;
          return t;
        }
        Expr* x = parse_expr(true);
        expect(Tok::kRParen);
        // Only a tuple's span is widened to include the parentheses; `(a)` is just `a` with its
        // own span.
        if (x->kind == ExprKind::kTuple) x->span = span_from(begin);
        return x;
      }
      case Tok::kLBracket:
        return parse_list();
      case Tok::kLBrace:
        return parse_dict();
      default:
        if (tok_.kind == Tok::kNewline) {
          fail_here("got newline, want primary expression");
        } else {
          fail_got("primary expression");
        }
        return bad_expr();
    }
  }

  // A first item followed by `for` turns the list into a comprehension.
  Expr* parse_list() {
    DepthGuard guard(*this);
    if (!guard.ok()) return bad_expr();
    uint32_t begin = tok_.span.begin;
    advance();  // [
    std::vector<Expr*> items;
    if (tok_.kind != Tok::kRBracket) {
      Expr* first = parse_test();
      if (tok_.kind == Tok::kFor) return parse_comprehension(begin, false, first, nullptr);
      items.push_back(first);
      while (accept(Tok::kComma)) {
        if (tok_.kind == Tok::kRBracket) break;
        items.push_back(parse_test());
        if (failed_) break;
      }
    }
    if (tok_.kind != Tok::kRBracket) {
      fail_got("',' or ']'");
    } else {
      advance();
    }
    SeqExpr* l = node<SeqExpr>(span_from(begin));
    l->kind = ExprKind::kList;
    l->items = seq(items);
    set_height_items(l, items);
    return l;
  }

  Expr* parse_dict() {
    DepthGuard guard(*this);
    if (!guard.ok()) return bad_expr();
    uint32_t begin = tok_.span.begin;
    advance();  // {
    std::vector<Expr*> keys, values;
    if (tok_.kind != Tok::kRBrace) {
      Expr* k = parse_test();
      expect(Tok::kColon);
      Expr* v = parse_test();
      // Likewise, a first `key: value` followed by `for` makes a dict comprehension.
      if (tok_.kind == Tok::kFor) return parse_comprehension(begin, true, k, v);
      keys.push_back(k);
      values.push_back(v);
      while (accept(Tok::kComma)) {
        if (tok_.kind == Tok::kRBrace) break;
        keys.push_back(parse_test());
        expect(Tok::kColon);
        values.push_back(parse_test());
        if (failed_) break;
      }
    }
    if (tok_.kind != Tok::kRBrace) {
      fail_got("',' or '}'");
    } else {
      advance();
    }
    DictExpr* d = node<DictExpr>(span_from(begin));
    d->kind = ExprKind::kDict;
    d->keys = seq(keys);
    d->values = seq(values);
    int h = 0;
    for (Expr* k : keys) h = std::max<int>(h, k->height);
    for (Expr* v : values) h = std::max<int>(h, v->height);
    set_height_value(d, h + 1);
    return d;
  }

  // The body, and for a dict its value, are already read; clauses follow until the token is
  // neither `for` nor `if`.
  Expr* parse_comprehension(uint32_t begin, bool is_dict, Expr* body, Expr* value) {
    Tok close = is_dict ? Tok::kRBrace : Tok::kRBracket;
    std::vector<Clause> clauses;
    int h = std::max<int>(body->height, value ? value->height : 0);
    while (tok_.kind == Tok::kFor || tok_.kind == Tok::kIf) {
      Clause c{};
      c.span = tok_.span;
      if (accept(Tok::kFor)) {
        c.is_for = true;
        c.target = parse_loop_variables();
        check_target(c.target, false);
        expect(Tok::kIn);
        // The iterable is read at kPrecOr, taking no conditional, so in `[x for x in a if b]` the
        // `if` starts a filter clause.
        c.expr = parse_test_prec(kPrecOr);
        h = std::max<int>(h, c.target->height);
      } else {
        advance();
        c.is_for = false;
        c.target = nullptr;
        c.expr = parse_test_no_cond();
      }
      if (failed_) break;
      h = std::max<int>(h, c.expr->height);
      c.span = span_from(c.span.begin);
      clauses.push_back(c);
    }
    if (tok_.kind != close) {
      fail_got(is_dict ? "'}', for, or if" : "']', for, or if");
    } else {
      advance();
    }
    Comprehension* comp = node<Comprehension>(span_from(begin));
    comp->kind = ExprKind::kComp;
    comp->is_dict = is_dict;
    comp->body = body;
    comp->value = value;
    comp->clauses = seq(clauses);
    set_height_value(comp, h + 1);
    return comp;
  }

  const Source& source_;
  Lexer lexer_;
  Program& program_;
  Token tok_;
  // End offset of the last consumed token.
  uint32_t prev_end_ = 0;
  bool failed_ = false;
  Error error_;
  // Nesting of live DepthGuards.
  int depth_ = 0;
  // Native stack limit taken when the parser is built, against which `DepthGuard` checks for room.
  uintptr_t stack_floor_ = base::NativeStack::floor();
  // Loops enclosing the current point within the current function.
  int loop_depth_ = 0;
  // `def` and `lambda` bodies enclosing the current point.
  int func_depth_ = 0;
  // Suites enclosing the current point, of any kind.
  int block_depth_ = 0;
};

}  // namespace

// Relies on `kBinOpNames` listing names in BinOp order.
std::string_view binop_name(BinOp op) { return kBinOpNames[static_cast<int>(op)]; }

base::Result<std::unique_ptr<Program>, Error> parse(const Source& source) {
  // Checked before any other work; this error carries no span.
  if (source.text().size() > kMaxProgramBytes) {
    Error e;
    e.message = "program size limit exceeded: more than " + std::to_string(kMaxProgramBytes) +
                " bytes of program text";
    return base::err(std::move(e));
  }
  size_t bad = std::string_view::npos;
  const std::string_view text = source.text();
  // Checked in pieces that end before a lead byte, with a poll between them,
  // so that a long text answers an interrupt as its parse does.
  for (size_t from = 0; from < text.size() && bad == std::string_view::npos;) {
    // Pieces are kLexerPollBytes long, extended by up to three continuation bytes so a piece ends
    // before a lead byte and never splits a sequence of at most four bytes.
    size_t to = std::min(text.size(), from + kLexerPollBytes);
    for (int k = 0; k < 3 && to < text.size() &&
                    base::utf8::is_continuation(static_cast<unsigned char>(text[to]));
         ++k) {
      ++to;
    }
    // An offset inside the piece plus the piece start gives the offset in the whole text; checking
    // stops at the first bad piece.
    const size_t piece_bad = base::utf8::first_invalid(text.substr(from, to - from));
    if (piece_bad != std::string_view::npos) bad = from + piece_bad;
    from = to;
    // Polled only between pieces, never after the last.
    if (from < text.size() && base::interrupt::poll()) {
      Error e;
      e.message = "interrupted";
      return base::err(std::move(e));
    }
  }
  if (bad != std::string_view::npos) {
    Error e;
    e.message = "invalid UTF-8 in the program text";
    e.has_span = true;
    // A one-byte span at the first invalid byte.
    e.span = {static_cast<uint32_t>(bad), static_cast<uint32_t>(bad + 1)};
    return base::err(std::move(e));
  }
  // The node bound and the text bound keep the tree and the decoded
  // literals below this.
  auto program = std::make_unique<Program>(2 * kMaxProgramBytes);
  Parser parser(source, *program);
  parser.parse_file();
  if (parser.failed()) {
    // The first error recorded, with its span if it had one.
    Error e = parser.take_error();
    // The embedder reports an interrupt in place of the failure it caused:
    // no snippet of the text is rendered for it.
    if (base::interrupt::pending()) e.has_span = false;
    return base::err(std::move(e));
  }
  // On success the caller receives ownership of the program and its arena.
  return program;
}

}  // namespace starlark
