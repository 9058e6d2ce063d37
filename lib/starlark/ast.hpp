// The syntax tree of one program.
//
// Every node lives in the parse's arena (Program::arena) and is trivially
// destructible; child lists are Seq views into the same arena, and names
// are views into the Source text or the arena. The parser builds the tree,
// the resolver fills in the fields marked "resolver", and the evaluator only
// reads it. Each node carries its source span.
// Invariants:
//  1. An expression's height (1 + the greatest height of its children) is at
//     most kMaxExpressionHeight, so recursion over the tree is bounded.
//  2. The node count of a program is at most kMaxNodes.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/starlark/arena.hpp"
#include "lib/starlark/source.hpp"

namespace starlark {

// A view of n items in an arena.
template <class T>
struct Seq {
  T* data = nullptr;
  uint32_t size = 0;
  T* begin() const { return data; }
  T* end() const { return data + size; }
  T& operator[](uint32_t i) const { return data[i]; }
  bool empty() const { return size == 0; }
};

// Where a name lives, as the resolver decides.
enum class Scope : uint8_t {
  kUnresolved,
  kLocal,      // index: slot in the frame's locals
  kCell,       // index: slot in the frame's locals, holding a Cell
  kFree,       // index: the function's captured cells
  kGlobal,     // index: the module's globals
  kUniversal,  // index: the shared globals
};

struct Binding {
  Scope scope = Scope::kUnresolved;
  uint32_t index = 0;
};

// ORDER BINOP: kBinOpNames in parser.cpp follows this order.
enum class BinOp : uint8_t {
  kOr,
  kAnd,
  kEq,
  kNe,
  kLt,
  kGt,
  kLe,
  kGe,
  kIn,
  kNotIn,
  kPipe,
  kCaret,
  kAmp,
  kShl,
  kShr,
  kMinus,
  kPlus,
  kStar,
  kSlash,
  kSlashSlash,
  kPercent,
};
std::string_view binop_name(BinOp op);

enum class UnOp : uint8_t { kPlus, kMinus, kTilde, kNot };

enum class ExprKind : uint8_t {
  kIdent,   // Ident
  kInt,     // IntLit
  kFloat,   // FloatLit
  kString,  // StringLit
  kList,    // SeqExpr: [a, b]
  kTuple,   // SeqExpr: (a, b) or a, b
  kDict,    // DictExpr
  kComp,    // Comprehension: [x for ...] or {k: v for ...}
  kUnary,   // UnaryExpr
  kBinary,  // BinaryExpr (and/or short-circuit; comparisons; in)
  kCond,    // CondExpr: a if c else b
  kCall,    // CallExpr
  kDot,     // DotExpr: x.name
  kIndex,   // IndexExpr: x[i]
  kSlice,   // SliceExpr: x[lo:hi:step]
  kLambda,  // LambdaExpr
};

struct Expr {
  ExprKind kind;
  uint16_t height = 1;
  Span span;
};

struct Ident : Expr {
  std::string_view name;
  Binding binding;  // resolver
};

struct IntLit : Expr {
  int64_t value = 0;
  // A literal beyond 64 bits keeps its digits and base; the evaluator makes
  // the big int once per evaluation, at constant slot `constant`.
  bool big = false;
  int base = 10;
  std::string_view digits;
  uint32_t constant = 0;
};

struct FloatLit : Expr {
  double value = 0;
};

struct StringLit : Expr {
  std::string_view value;  // decoded text, in the arena
  uint32_t constant = 0;   // the evaluator's string value slot
};

struct SeqExpr : Expr {
  Seq<Expr*> items;
};

struct DictExpr : Expr {
  Seq<Expr*> keys;
  Seq<Expr*> values;
};

struct Clause {
  bool is_for;
  Expr* target;  // for: the loop variables; if: null
  Expr* expr;    // for: the iterable; if: the condition
  Span span;
};

struct Comprehension : Expr {
  bool is_dict = false;
  Expr* body = nullptr;   // the item, or the key of a dict comprehension
  Expr* value = nullptr;  // dict comprehension value
  Seq<Clause> clauses;
};

struct UnaryExpr : Expr {
  UnOp op;
  Expr* x;
};

struct BinaryExpr : Expr {
  BinOp op;
  Expr* x;
  Expr* y;
};

struct CondExpr : Expr {
  Expr* cond;
  Expr* then_expr;
  Expr* else_expr;
};

struct Arg {
  enum Kind : uint8_t { kPositional, kNamed, kStar, kStarStar };
  Kind kind;
  std::string_view name;  // kNamed
  Expr* value;
  Span span;
};

struct CallExpr : Expr {
  Expr* fn;
  // Order in the source; the parser checks the legal order: positional,
  // named, *args, **kwargs (named after *args is refused).
  Seq<Arg> args;
  uint32_t num_positional = 0;
  uint32_t num_named = 0;
  Arg* star = nullptr;
  Arg* star_star = nullptr;
};

struct BuiltinRow;

struct DotExpr : Expr {
  Expr* x;
  std::string_view name;
  Span name_span;
  // The method `name` of strings, lists and dicts (the types that have
  // methods), found by the resolver; nullptr where a type has none.
  const BuiltinRow* methods[3] = {nullptr, nullptr, nullptr};
};

struct IndexExpr : Expr {
  Expr* x;
  Expr* index;
};

struct SliceExpr : Expr {
  Expr* x;
  Expr* lo;  // each may be null
  Expr* hi;
  Expr* step;
};

struct TypeSpec;  // types.hpp
struct FuncDef;

struct LambdaExpr : Expr {
  FuncDef* def;
};

enum class StmtKind : uint8_t {
  kExpr,       // ExprStmt
  kAssign,     // AssignStmt
  kAugAssign,  // AugAssignStmt
  kDef,        // DefStmt
  kIf,         // IfStmt
  kFor,        // ForStmt
  kReturn,     // ReturnStmt
  kBreak,      // Stmt
  kContinue,   // Stmt
  kPass,       // Stmt
  kLoad,       // LoadStmt
};

struct Stmt {
  StmtKind kind;
  Span span;
};

struct ExprStmt : Stmt {
  Expr* x;
};

struct AssignStmt : Stmt {
  Expr* lhs;
  Expr* rhs;                       // null for a bare annotation `x: int`
  Expr* type_expr = nullptr;       // `x: T = v`
  const TypeSpec* type = nullptr;  // resolver
};

struct AugAssignStmt : Stmt {
  BinOp op;
  Expr* lhs;
  Expr* rhs;
};

struct DefStmt : Stmt {
  Ident* name;  // the bound name
  FuncDef* def;
};

struct IfStmt : Stmt {
  Expr* cond;
  Seq<Stmt*> then_body;
  Seq<Stmt*> else_body;  // `elif` is an else body holding one IfStmt
};

struct ForStmt : Stmt {
  Expr* target;
  Expr* iterable;
  Seq<Stmt*> body;
};

struct ReturnStmt : Stmt {
  Expr* x;  // may be null
};

struct LoadStmt : Stmt {
  std::string_view module;
  Seq<Ident*> locals;             // bound names
  Seq<std::string_view> remotes;  // names in the loaded module
};

struct Param {
  enum Kind : uint8_t { kRequired, kOptional, kBareStar, kStarArgs, kKwargs };
  Kind kind;
  std::string_view name;          // empty for kBareStar
  Expr* default_value = nullptr;  // kOptional
  Expr* type_expr = nullptr;
  const TypeSpec* type = nullptr;  // resolver
  Span span;
};

// A `def` or a `lambda`.
struct FuncDef {
  std::string_view name;  // "lambda" for lambdas
  Span span;              // the header (`def f(...)`) or the whole lambda
  Seq<Param> params;      // as written, bare `*` included
  Expr* return_type_expr = nullptr;
  const TypeSpec* return_type = nullptr;  // resolver
  Seq<Stmt*> body;                        // def
  Expr* lambda_body = nullptr;            // lambda

  // Parameter layout, by the parser. Locals 0..num_params-1 hold, in order:
  // the positional parameters, the keyword-only ones, *args, **kwargs.
  uint32_t num_positional = 0;  // before `*`
  uint32_t num_kwonly = 0;
  bool has_varargs = false;
  bool has_kwargs = false;
  Seq<Param*> slots;  // parameter of each of the first num_params locals
  uint32_t num_params() const {
    return num_positional + num_kwonly + (has_varargs ? 1 : 0) + (has_kwargs ? 1 : 0);
  }

  // Resolver.
  // Whether the parameters are positional ones without annotations only, so
  // that a call with exactly that many positional arguments binds them in
  // order and nothing else.
  bool plain_params = false;
  uint32_t num_locals = 0;
  Seq<uint32_t> cells;    // locals that are captured by inner functions
  Seq<Binding> freevars;  // how the enclosing frame provides each free cell
};

struct Program {
  explicit Program(size_t budget) : arena(budget) {}
  Arena arena;
  Seq<Stmt*> stmts;
  size_t num_nodes = 0;
  uint32_t num_string_constants = 0;
  uint32_t num_big_constants = 0;
  // Resolver: top-level frame (comprehension variables at module level) and
  // the module's globals.
  uint32_t num_toplevel_locals = 0;
  Seq<uint32_t> toplevel_cells;
  uint32_t num_globals = 0;
  Seq<std::string_view> global_names;
};

}  // namespace starlark
