/*
 * Walks a resolved program tree: run() executes the top-level statements through exec() and
 * eval(), which read and write a Frame of local slots kept on chunked stacks (values_, names_)
 * that every user brackets with mark() and release(). Each node charges steps and a level of
 * native depth on the Thread (step, enter, leave); a failure sets the message with t_.fail and the
 * span with t_.locate, then travels up as Value::error() or Flow::kError. Calls go call_node, then
 * call or call_plain, call_function, bind_params and run_function, and a return statement hands
 * its value back through return_value_. Small int arithmetic, plain functions and builtins with
 * few positional arguments each have a shortcut that must give what the general path gives. String
 * and big int constants are built on first use and cached for the rest of the run.
 */
#include "lib/starlark/evaluator.hpp"

#include <algorithm>

#include "lib/starlark/bigint.hpp"
#include "lib/starlark/operators.hpp"
#include "lib/starlark/types.hpp"
#include "lib/starlark/value_ops.hpp"

namespace starlark {

namespace {
// Most programs are one expression with a handful of top-level locals, and
// an evaluation makes its own stack: the first block is small, so that
// making it costs little; blocks after it are larger.
constexpr size_t kFirstChunk = 32;
constexpr size_t kNextChunk = 256;
}  // namespace

// Hands out n contiguous slots. When the current chunk has no room it moves on to the next chunk
// rather than growing this one, so pointers returned earlier stay valid while later pushes happen.
// Example: a first push of 10 makes a 32-slot chunk; a push of 30 then does not fit (10 + 30 >
// 32), so current_ becomes 1 and a 256-slot chunk is made, leaving the last 22 slots of the first
// chunk unused.
template <class T>
T* ChunkStack<T>::push_chunk(size_t n) {
  // The first push of all makes a chunk of at least kFirstChunk slots, or n when n is larger.
  if (chunks_.empty()) {
    size_t size = std::max<size_t>(kFirstChunk, n);
    chunks_.push_back(Chunk{std::make_unique<T[]>(size), size, 0});
    current_ = 0;
  }
  Chunk* c = &chunks_[current_];
  if (c->used + n > c->size) {
    ++current_;
    if (current_ == chunks_.size()) {
      size_t size = std::max<size_t>(kNextChunk, n);
      chunks_.push_back(Chunk{std::make_unique<T[]>(size), size, 0});
    } else if (chunks_[current_].size < n) {
      chunks_[current_] = Chunk{std::make_unique<T[]>(n), n, 0};
    }
    c = &chunks_[current_];
    // The chunk being entered may still carry a count from earlier use, so it starts empty.
    c->used = 0;
  }
  T* p = c->data.get() + c->used;
  c->used += n;
  return p;
}

// Instantiated for the two stacks the evaluator keeps: argument and local values, and keyword
// names.
template class ChunkStack<Value>;
template class ChunkStack<std::string_view>;

namespace {

// Builds the message shared by parameter, variable and return annotations: "Type of <what> doesn't
// match, expected `<annotation text>`, actual `<type name of got>`".
std::string type_mismatch(std::string_view what, std::string_view expected, Value got) {
  return "Type of " + std::string(what) + " doesn't match, expected `" + std::string(expected) +
         "`, actual `" + std::string(type_name(got)) + "`";
}

// The method of `x` that `d` names, as the resolver found it.
const BuiltinRow* dot_method(const DotExpr* d, Value x) {
  // The resolver stores one candidate per receiver type: slot 0 for strings, 1 for lists, 2 for
  // dicts. Any other receiver gives null, and a null slot means the same to callers, which then
  // report that the attribute is missing.
  switch (x.tag()) {
    case Tag::kString:
      return d->methods[0];
    case Tag::kList:
      return d->methods[1];
    case Tag::kDict:
      return d->methods[2];
    default:
      return nullptr;
  }
}

// Arithmetic and comparison of two small ints where the result is exact in
// int64 and needs no floor adjustment: the common case, done inline. False
// leaves the operation to binary_op, which gives the same result (or error)
// in general.
[[gnu::always_inline]] inline bool small_int_op(BinOp op, Value x, Value y, Value& out) {
  // Any operand that is not a small int (a big int, a float, a string) is left to binary_op.
  if (!x.is_small_int() || !y.is_small_int()) return false;
  const int64_t a = x.as_small_int(), b = y.as_small_int();
  int64_t r;
  switch (op) {
    case BinOp::kPlus:
      // On overflow the sum, difference or product is left to binary_op rather than wrapped.
      if (__builtin_add_overflow(a, b, &r)) return false;
      break;
    case BinOp::kMinus:
      if (__builtin_sub_overflow(a, b, &r)) return false;
      break;
    case BinOp::kStar:
      if (__builtin_mul_overflow(a, b, &r)) return false;
      break;
    case BinOp::kPercent:
      // Only for a >= 0 and b > 0 does C++ truncation agree with floor division and modulo: 7 // 2
      // is 3 both ways, but -7 // 2 is -4 in floor division and -3 in C++. The b <= 0 test also
      // leaves division by zero, and its error, to binary_op.
      if (a < 0 || b <= 0) return false;
      r = a % b;
      break;
    case BinOp::kSlashSlash:
      if (a < 0 || b <= 0) return false;
      r = a / b;
      break;
    // Comparisons cannot overflow, so they produce a bool at once.
    case BinOp::kEq:
      out = Value::boolean(a == b);
      return true;
    case BinOp::kNe:
      out = Value::boolean(a != b);
      return true;
    case BinOp::kLt:
      out = Value::boolean(a < b);
      return true;
    case BinOp::kLe:
      out = Value::boolean(a <= b);
      return true;
    case BinOp::kGt:
      out = Value::boolean(a > b);
      return true;
    case BinOp::kGe:
      out = Value::boolean(a >= b);
      return true;
    // Every other operator, including and, or and the bitwise ones, goes to the general path.
    default:
      return false;
  }
  out = Value::small_int(r);
  return true;
}

// Conditions are mostly bools.
[[gnu::always_inline]] inline bool is_true(Value v) { return v.is_bool() ? v.as_bool() : truth(v); }

}  // namespace

// Both caches start with one unbound slot per constant index the program assigned, meaning not
// built yet.
Evaluator::Evaluator(Thread& thread, const Program& program, const Source& source,
                     const Globals& universe, ModuleState& module)
    : t_(thread),
      program_(program),
      source_(source),
      universe_(universe),
      module_(module),
      string_constants_(program.num_string_constants, Value::unbound()),
      big_constants_(program.num_big_constants, Value::unbound()) {
  // Registers this evaluator on the thread, so the thread holds a pointer to it for as long as it
  // runs.
  t_.evaluator = this;
}

// A local variable, the common target, is stored inline.
[[gnu::always_inline]] inline bool Evaluator::assign(const Expr* target, Value v, Frame& f) {
  // Any other target (a cell, free or global name, an unpacking, an index or a dot) goes to
  // assign_target.
  if (target->kind == ExprKind::kIdent &&
      static_cast<const Ident*>(target)->binding.scope == Scope::kLocal) {
    f.locals[static_cast<const Ident*>(target)->binding.index] = v;
    return true;
  }
  return assign_target(target, v, f);
}

// Top-level locals are pushed as one block, all unbound, so reading one before assignment is
// detected.
Value Evaluator::run() {
  auto mark = values_.mark();
  Value* locals = values_.push(program_.num_toplevel_locals);
  std::fill(locals, locals + program_.num_toplevel_locals, Value::unbound());
  // Variables that nested functions capture get their cells up front, so a def at top level shares
  // the variable with the module code rather than copying its value.
  for (uint32_t c : program_.toplevel_cells) {
    CellObj* cell = t_.heap().make_array<CellObj>(1);
    if (cell == nullptr) return t_.fail_memory();
    cell->value = Value::unbound();
    locals[c] = Value::object(Tag::kCell, cell);
  }
  Frame frame{locals, nullptr, nullptr};
  Value last = Value::none();
  const Seq<Stmt*>& stmts = program_.stmts;
  for (uint32_t i = 0; i < stmts.size; ++i) {
    const Stmt* s = stmts[i];
    // A last statement that is an expression is evaluated here instead of through exec(), so its
    // value can be kept as the result; its step is charged and its span located as exec would.
    if (i + 1 == stmts.size && s->kind == StmtKind::kExpr) {
      if (!t_.step()) {
        t_.locate(s->span);
        return Value::error();
      }
      last = eval(static_cast<const ExprStmt*>(s)->x, frame);
      if (last.is_error()) return last;
      break;
    }
    if (exec(s, frame) == Flow::kError) return Value::error();
  }
  // The top-level locals block is given back only once every statement has run without error.
  values_.release(mark);
  return last;
}

// The first evaluation of a literal allocates its string on the heap; later evaluations of any
// literal with the same constant index return that value. t_.check turns a failed allocation into
// an error value.
Value Evaluator::string_constant(const StringLit* s) {
  Value& v = string_constants_[s->constant];
  if (v.is_unbound()) v = t_.check(t_.heap().string(s->value));
  return v;
}

// The literal's digits are converted in its base the first time it is evaluated, then reused.
Value Evaluator::big_constant(const IntLit* n) {
  Value& v = big_constants_[n->constant];
  if (v.is_unbound()) v = int_from_digits(t_, n->digits, n->base, false);
  return v;
}

// The two leaves that most nodes have as children are read here, inline at
// every use; the rest, with the leaves' rarer forms, goes to eval_nested().
[[gnu::always_inline]] inline Value Evaluator::eval(const Expr* e, Frame& f) {
  if (e->kind == ExprKind::kIdent) {
    const Ident* id = static_cast<const Ident*>(e);
    // Only local names are read inline; other scopes go to eval_nested.
    if (id->binding.scope == Scope::kLocal) {
      // The step is charged before the slot is read, so a run at its step limit fails on this
      // name.
      if (!t_.step()) return step_failed(e);
      Value v = f.locals[id->binding.index];
      if (!v.is_unbound()) return v;
      // An unbound local sends the name through load(), which reports it as referenced before
      // assignment; the name's span is then located.
      v = load(id, f);
      t_.locate(e->span);
      return v;
    }
  } else if (e->kind == ExprKind::kInt && !static_cast<const IntLit*>(e)->big) {
    if (!t_.step()) return step_failed(e);
    return Value::small_int(static_cast<const IntLit*>(e)->value);
  } else if (e->kind == ExprKind::kBinary) {
    return eval_binary(static_cast<const BinaryExpr*>(e), f);
  } else if (e->kind == ExprKind::kCall) {
    return eval_call(static_cast<const CallExpr*>(e), f);
  }
  return eval_nested(e, f);
}

// The failure message comes from the step or depth charge that failed; this attaches the node's
// span and yields the error value.
Value Evaluator::step_failed(const Expr* e) {
  t_.locate(e->span);
  return Value::error();
}

// Pairs with a successful enter(): the depth level is given back whatever the outcome, and an
// error value gets e's span located.
[[gnu::always_inline]] inline Value Evaluator::left(const Expr* e, Value v) {
  t_.leave();
  if (v.is_error()) t_.locate(e->span);
  return v;
}

// Binary operations and calls, the most common inner nodes, have functions
// of their own (smaller frames than eval_node's), which eval() calls
// directly.
Value Evaluator::eval_nested(const Expr* e, Frame& f) {
  if (!t_.step()) return step_failed(e);
  if (e->kind == ExprKind::kIdent) {
    // Names and small int literals recurse no further: they hold no level of
    // native depth.
    const Ident* id = static_cast<const Ident*>(e);
    Value v;
    // A bound global is returned at once; an unbound global, and cell, free, universal and
    // unresolved names, go through load(), which reads them or reports why it can't.
    if (id->binding.scope == Scope::kGlobal) {
      v = module_.globals[id->binding.index];
      if (!v.is_unbound()) return v;
    }
    v = load(id, f);
    if (v.is_error()) t_.locate(e->span);
    return v;
  }
  if (e->kind == ExprKind::kInt && !static_cast<const IntLit*>(e)->big) {
    return Value::small_int(static_cast<const IntLit*>(e)->value);
  }
  // Every node other than a name or small literal holds one level of native depth while its
  // children are evaluated.
  if (!t_.enter()) return step_failed(e);
  return left(e, eval_node(e, f));
}

// Small int arithmetic and comparisons over local variables and literals
// (loop counters, indices) are first computed without side effects. When
// that succeeds within the step and depth limits, the steps of every node are
// charged at once, which is all that evaluating node by node would have done;
// anything else (another node kind, an unbound or non-int operand, an
// overflow, a limit about to be reached) takes the general path from the
// start.
Value Evaluator::eval_binary(const BinaryExpr* b, Frame& f) {
  // steps starts at 1 for b itself; each peeked leaf and nested binary adds one. Example: `i + 1`
  // with i holding 5 reads i (steps 2, height 0) and 1 (steps 3), gives 6, and, if has_room(3, 1),
  // charges 3 steps: one for the binary and one for each child, as node-by-node evaluation would.
  // `and` and `or` always fail small_int_op here, so their short-circuit rules stay in binary().
  Value x, y, r;
  uint32_t steps = 1;
  int hx = 0, hy = 0;
  if (peek<1>(b->x, f, x, steps, hx) && peek<1>(b->y, f, y, steps, hy) &&
      small_int_op(b->op, x, y, r) && t_.has_room(steps, 1 + std::max(hx, hy))) {
    t_.charge_within(steps);
    return r;
  }
  return eval_binary_general(b, f);
}

Value Evaluator::eval_binary_general(const BinaryExpr* b, Frame& f) {
  // The general path charges a step and a depth level for this node before evaluating its
  // children.
  if (!t_.step() || !t_.enter()) return step_failed(b);
  return left(b, binary(b, f));
}

// The value of a local variable, a small int literal or, `kLevels` deep,
// small int arithmetic over them; `steps` grows by the nodes read and
// `height` is the binary nesting. False where eval would do anything else.
template <int kLevels>
[[gnu::always_inline]] inline bool Evaluator::peek(const Expr* e, const Frame& f, Value& v,
                                                   uint32_t& steps, int& height) {
  // With kLevels of 1, one nested binary below the top is folded; for `(i * 2) + 1` the inner
  // product has height 1, so the caller asks room for depth 2.
  switch (e->kind) {
    case ExprKind::kIdent: {
      const Binding& b = static_cast<const Ident*>(e)->binding;
      if (b.scope != Scope::kLocal) return false;
      v = f.locals[b.index];
      ++steps;
      // An unbound local fails the peek, so the general path reports it with its usual message and
      // span.
      return !v.is_unbound();
    }
    case ExprKind::kInt: {
      const IntLit* n = static_cast<const IntLit*>(e);
      v = Value::small_int(n->value);
      ++steps;
      // v is set even for a big literal, but the false result keeps it from being used.
      return !n->big;
    }
    case ExprKind::kBinary:
      // At kLevels 0 a nested binary is not folded, which bounds how much a peek inlines.
      if constexpr (kLevels > 0) {
        const BinaryExpr* b = static_cast<const BinaryExpr*>(e);
        Value x, y;
        int hx = 0, hy = 0;
        if (!peek<kLevels - 1>(b->x, f, x, steps, hx) ||
            !peek<kLevels - 1>(b->y, f, y, steps, hy) || !small_int_op(b->op, x, y, v)) {
          return false;
        }
        ++steps;
        height = 1 + std::max(hx, hy);
        return true;
      }
      return false;
    default:
      return false;
  }
}

[[gnu::always_inline]] inline Value Evaluator::binary(const BinaryExpr* b, Frame& f) {
  Value x = eval(b->x, f);
  if (x.is_error()) return x;
  // `or` and `and` sort below every comparison, so the one <= test sends them to short-circuit
  // evaluation.
  static_assert(BinOp::kOr < BinOp::kAnd && BinOp::kAnd < BinOp::kEq);
  if (b->op <= BinOp::kAnd) {
    // The result is an operand, not a bool: `0 or 5` gives 5 and `2 and 0` gives 0; the right side
    // is evaluated only when it decides the result.
    if (b->op == BinOp::kOr) return is_true(x) ? x : eval(b->y, f);
    return is_true(x) ? eval(b->y, f) : x;
  }
  Value y = eval(b->y, f);
  if (y.is_error()) return y;
  Value r;
  if (small_int_op(b->op, x, y, r)) return r;
  return binary_op(t_, b->op, x, y);
}

Value Evaluator::eval_call(const CallExpr* c, Frame& f) {
  // The call node charges its own step and depth level; left() gives the level back after the call
  // returns.
  if (!t_.step() || !t_.enter()) return step_failed(c);
  return left(c, call_node(c, f));
}

// Callers have already charged this node's step and depth level.
[[gnu::always_inline]] inline Value Evaluator::eval_node(const Expr* e, Frame& f) {
  switch (e->kind) {
    case ExprKind::kIdent:
      return load(static_cast<const Ident*>(e), f);
    case ExprKind::kInt: {
      const IntLit* n = static_cast<const IntLit*>(e);
      return n->big ? big_constant(n) : Value::small_int(n->value);
    }
    case ExprKind::kFloat:
      return Value::floating(static_cast<const FloatLit*>(e)->value);
    case ExprKind::kString:
      return string_constant(static_cast<const StringLit*>(e));
    case ExprKind::kList:
    case ExprKind::kTuple: {
      const SeqExpr* s = static_cast<const SeqExpr*>(e);
      // Items are evaluated into value-stack slots; nested evaluations push above them and release
      // their own, and chunk pushes never move earlier slots, so items stays valid. The block is
      // released on both the error and the success path.
      auto mark = values_.mark();
      Value* items = values_.push(s->items.size);
      for (uint32_t i = 0; i < s->items.size; ++i) {
        items[i] = eval(s->items[i], f);
        if (items[i].is_error()) {
          values_.release(mark);
          return Value::error();
        }
      }
      std::span<const Value> span(items, s->items.size);
      Value r = e->kind == ExprKind::kList ? t_.heap().list(span) : t_.heap().tuple(span);
      values_.release(mark);
      return t_.check(r);
    }
    case ExprKind::kDict: {
      const DictExpr* d = static_cast<const DictExpr*>(e);
      // The dict is made with room for as many entries as the literal has keys.
      Value r = t_.check(t_.heap().empty_dict(d->keys.size));
      if (r.is_error()) return r;
      for (uint32_t i = 0; i < d->keys.size; ++i) {
        Value k = eval(d->keys[i], f);
        if (k.is_error()) return k;
        Value v = eval(d->values[i], f);
        if (v.is_error()) return v;
        bool ok;
        // A key repeated in a literal is an error: {1: "a", 1: "b"} fails with "Duplicate key `1`
        // in dict literal", located at the second key. Each key is evaluated before its value, and
        // pairs in written order.
        if (dict_find(t_, r.as_dict(), k, ok) != nullptr) {
          std::string key;
          if (!write_repr(t_, k, key)) return Value::error();
          t_.fail("Duplicate key `" + key + "` in dict literal");
          t_.locate(d->keys[i]->span);
          return Value::error();
        }
        // ok false means the key could not be looked up, so it is not stored.
        if (!ok || !dict_set(t_, r.as_dict(), k, v)) {
          t_.locate(d->keys[i]->span);
          return Value::error();
        }
      }
      return r;
    }
    case ExprKind::kComp:
      return eval_comprehension(static_cast<const Comprehension*>(e), f);
    case ExprKind::kUnary: {
      const UnaryExpr* u = static_cast<const UnaryExpr*>(e);
      Value x = eval(u->x, f);
      if (x.is_error()) return x;
      return unary_op(t_, u->op, x);
    }
    case ExprKind::kBinary:
      return binary(static_cast<const BinaryExpr*>(e), f);
    case ExprKind::kCond: {
      const CondExpr* c = static_cast<const CondExpr*>(e);
      Value cond = eval(c->cond, f);
      if (cond.is_error()) return cond;
      // Only the branch chosen by the condition is evaluated.
      return eval(is_true(cond) ? c->then_expr : c->else_expr, f);
    }
    case ExprKind::kCall:
      return call_node(static_cast<const CallExpr*>(e), f);
    case ExprKind::kDot:
      return eval_dot(static_cast<const DotExpr*>(e), f);
    case ExprKind::kIndex: {
      const IndexExpr* ix = static_cast<const IndexExpr*>(e);
      Value x = eval(ix->x, f);
      if (x.is_error()) return x;
      Value i = eval(ix->index, f);
      if (i.is_error()) return i;
      return index_value(t_, x, i);
    }
    case ExprKind::kSlice: {
      const SliceExpr* s = static_cast<const SliceExpr*>(e);
      Value x = eval(s->x, f);
      if (x.is_error()) return x;
      // An omitted bound or step stays a default Value, which slice_value receives in that
      // position.
      Value parts[3];
      const Expr* exprs[3] = {s->lo, s->hi, s->step};
      for (int i = 0; i < 3; ++i) {
        if (exprs[i] == nullptr) continue;
        parts[i] = eval(exprs[i], f);
        if (parts[i].is_error()) return parts[i];
      }
      return slice_value(t_, x, parts[0], parts[1], parts[2]);
    }
    case ExprKind::kLambda:
      // A lambda makes a function object now, with its defaults evaluated in the current frame.
      return make_function(static_cast<const LambdaExpr*>(e)->def, f);
  }
  return t_.fail("unknown expression");
}

// An attribute read without a call becomes a heap bound-method object holding the method row and
// the receiver; call() later passes that receiver as self.
Value Evaluator::eval_dot(const DotExpr* d, Frame& f) {
  Value x = eval(d->x, f);
  if (x.is_error()) return x;
  const BuiltinRow* m = dot_method(d, x);
  if (m == nullptr) {
    t_.fail("Object of type `" + std::string(type_name(x)) + "` has no attribute `" +
            std::string(d->name) + "`");
    t_.locate(d->name_span);
    return Value::error();
  }
  BoundMethodObj* b = t_.heap().make_array<BoundMethodObj>(1);
  if (b == nullptr) return t_.fail_memory();
  b->method = m;
  b->self = x;
  return Value::object(Tag::kBoundMethod, b);
}

// Three paths: a user function with plain parameters and exactly matching positional arguments
// goes to call_plain; a method or builtin with at most kFewArgs positional arguments goes to
// call_builtin_few; everything else builds Args on the stacks below.
[[gnu::always_inline]] inline Value Evaluator::call_node(const CallExpr* c, Frame& f) {
  Value fn;
  Value self;
  const BuiltinRow* method = nullptr;
  if (c->fn->kind == ExprKind::kDot) {
    // A method call binds no method object.
    const DotExpr* d = static_cast<const DotExpr*>(c->fn);
    self = eval(d->x, f);
    if (self.is_error()) return self;
    method = dot_method(d, self);
    if (method == nullptr) {
      t_.fail("Object of type `" + std::string(type_name(self)) + "` has no attribute `" +
              std::string(d->name) + "`");
      t_.locate(d->name_span);
      return Value::error();
    }
  } else {
    fn = eval(c->fn, f);
    if (fn.is_error()) return fn;
    // args.size equal to num_positional means every argument is positional, with no named, *args
    // or **kwargs argument.
    if (fn.tag() == Tag::kFunction && c->args.size == c->num_positional) {
      FunctionObj* callee = fn.as_function();
      if (callee->def->plain_params && callee->def->num_positional == c->num_positional) {
        return call_plain(callee, c, f);
      }
    }
  }
  if (c->args.size == c->num_positional && c->num_positional <= kFewArgs &&
      (method != nullptr || fn.tag() == Tag::kBuiltin)) {
    return call_builtin_few(method != nullptr ? *method : *fn.as_builtin(), self, c, f);
  }

  // Both stacks are restored by release() on every exit from here on.
  auto vmark = values_.mark();
  auto nmark = names_.mark();
  auto release = [&] {
    values_.release(vmark);
    names_.release(nmark);
  };
  uint32_t npos = c->num_positional;
  uint32_t nnamed = c->num_named;
  Value* positional = values_.push(npos);
  // Named values and names are pushed only when the call has named arguments; otherwise their
  // spans are empty with null data.
  Value* named = nnamed ? values_.push(nnamed) : nullptr;
  std::string_view* names = nnamed ? names_.push(nnamed) : nullptr;
  uint32_t ip = 0, in = 0;
  Value star, star_star;
  // Arguments are evaluated left to right in written order; the * and ** operands are held aside
  // until all are evaluated.
  for (const Arg& a : c->args) {
    Value v = eval(a.value, f);
    if (v.is_error()) {
      release();
      return v;
    }
    switch (a.kind) {
      case Arg::kPositional:
        positional[ip++] = v;
        break;
      case Arg::kNamed:
        names[in] = a.name;
        named[in++] = v;
        break;
      case Arg::kStar:
        star = v;
        break;
      case Arg::kStarStar:
        star_star = v;
        break;
    }
  }
  Args args{std::span<const Value>(positional, npos),
            std::span<const std::string_view>(names, nnamed),
            std::span<const Value>(named, nnamed)};
  // A list or tuple is used as it is; any other iterable is collected into a new tuple first. Its
  // items are then copied after the explicit positionals into a new block, so f(1, *[2, 3]) passes
  // 1, 2, 3.
  if (c->star != nullptr) {
    if (!star.is_list() && !star.is_tuple()) {
      std::vector<Value> items;
      if (!collect(t_, star, items)) {
        t_.fail("argument after * must be iterable, not " + std::string(type_name(star)));
        t_.locate(c->star->span);
        release();
        return Value::error();
      }
      star = t_.check(t_.heap().tuple(items));
      if (star.is_error()) {
        release();
        return star;
      }
    }
    uint32_t n;
    const Value* items = sequence_items(star, n);
    Value* all = values_.push(size_t{npos} + n);
    std::copy(positional, positional + npos, all);
    std::copy(items, items + n, all + npos);
    args.positional = std::span<const Value>(all, size_t{npos} + n);
  }
  // The ** operand must be a dict. Its entries follow the explicit named arguments in the dict's
  // order; a name given both ways is not caught here, and for a user function bind_params reports
  // it as given more than once.
  if (c->star_star != nullptr) {
    if (!star_star.is_dict()) {
      t_.fail("argument after ** must be a dict, not " + std::string(type_name(star_star)));
      t_.locate(c->star_star->span);
      release();
      return Value::error();
    }
    const DictObj* d = star_star.as_dict();
    Value* all = values_.push(size_t{nnamed} + d->count);
    std::string_view* all_names = names_.push(size_t{nnamed} + d->count);
    std::copy(named, named + nnamed, all);
    std::copy(names, names + nnamed, all_names);
    size_t k = nnamed;
    bool ok = true;
    dict_for_each(d, [&](const DictEntry& e) {
      // dict_for_each offers no early exit, so once a key fails every later entry is skipped
      // through ok.
      if (!ok) return;
      if (!e.key.is_string()) {
        t_.fail("keywords must be strings, not " + std::string(type_name(e.key)));
        ok = false;
        return;
      }
      all_names[k] = e.key.str();
      all[k++] = e.value;
    });
    if (!ok) {
      t_.locate(c->star_star->span);
      release();
      return Value::error();
    }
    args.names = std::span<const std::string_view>(all_names, k);
    args.named = std::span<const Value>(all, k);
  }

  Value r;
  // The call's span is kept in current_call_ for the call and restored after, so nested calls
  // leave the outer span in place; call() uses it for functions that built-ins call back.
  Span saved = current_call_;
  current_call_ = c->span;
  if (method != nullptr) {
    r = call_builtin(t_, *method, self, args);
  } else {
    r = call(fn, args, c->span);
  }
  current_call_ = saved;
  release();
  return r;
}

// Arguments go into a fixed native array instead of the value stack; the caller has checked that
// there are at most kFewArgs of them and all are positional.
Value Evaluator::call_builtin_few(const BuiltinRow& row, Value self, const CallExpr* c, Frame& f) {
  Value few[kFewArgs];
  const uint32_t n = c->args.size;
  for (uint32_t i = 0; i < n; ++i) {
    few[i] = eval(c->args[i].value, f);
    if (few[i].is_error()) return few[i];
  }
  Span saved = current_call_;
  current_call_ = c->span;
  Value r = call_builtin(t_, row, self, Args{std::span<const Value>(few, n), {}, {}});
  current_call_ = saved;
  return r;
}

// A builtin gets None as self, a bound method the receiver it stored; any other non-function value
// is not callable.
Value Evaluator::call(Value fn, const Args& args, Span call_site) {
  switch (fn.tag()) {
    case Tag::kBuiltin:
      return call_builtin(t_, *fn.as_builtin(), Value::none(), args);
    case Tag::kBoundMethod: {
      const BoundMethodObj* m = fn.as_bound_method();
      return call_builtin(t_, *m->method, m->self, args);
    }
    case Tag::kFunction:
      // Built-ins call back without a span of their own.
      if (call_site.begin == call_site.end) call_site = current_call_;
      return call_function(fn.as_function(), args, call_site);
    default:
      return t_.fail("Value of type `" + std::string(type_name(fn)) + "` is not callable");
  }
}

// The defaults array has one entry per parameter slot, and slots without a default stay unbound,
// which is how bind_params tells a missing argument from a given one. Defaults are evaluated once,
// here, in the defining frame.
Value Evaluator::make_function(const FuncDef* def, Frame& f) {
  FunctionObj* fn = t_.heap().make_array<FunctionObj>(1);
  if (fn == nullptr) return t_.fail_memory();
  fn->def = def;
  fn->module = nullptr;
  uint32_t n = def->num_params();
  fn->defaults = n ? t_.heap().make_array<Value>(n) : nullptr;
  fn->free = def->freevars.size ? t_.heap().make_array<CellObj*>(def->freevars.size) : nullptr;
  if ((n && fn->defaults == nullptr) || (def->freevars.size && fn->free == nullptr)) {
    return t_.fail_memory();
  }
  for (uint32_t i = 0; i < n; ++i) {
    const Param* p = def->slots[i];
    if (p->kind == Param::kOptional) {
      Value v = eval(p->default_value, f);
      if (v.is_error()) return v;
      fn->defaults[i] = v;
    } else {
      fn->defaults[i] = Value::unbound();
    }
  }
  // Each captured variable is the cell itself, taken from the enclosing function's free array or
  // from the cell in its local slot, so the closure and the frame that made it see the same
  // variable.
  for (uint32_t i = 0; i < def->freevars.size; ++i) {
    const Binding& b = def->freevars[i];
    fn->free[i] = b.scope == Scope::kFree ? f.free[b.index] : f.locals[b.index].as_cell();
  }
  return Value::object(Tag::kFunction, fn);
}

// Local slot layout: positional parameters at 0..np-1, named-only ones at np..np+nk-1, then the
// *args tuple if any, then the **kwargs dict if any. Binding runs in order: positionals, surplus
// positionals, named arguments, defaults, annotation checks.
bool Evaluator::bind_params(FunctionObj* fn, const Args& args, Value* locals) {
  const FuncDef* def = fn->def;
  uint32_t np = def->num_positional;
  uint32_t nk = def->num_kwonly;
  uint32_t slot = np + nk;
  size_t n = args.positional.size();
  const std::string_view name = def->name;
  // Example: def f(a, b, *rest) called as f(1, 2, 3, 4) has np 2, so locals[0] is 1, locals[1] is
  // 2 and rest, at slot 2, is (3, 4).
  for (size_t i = 0; i < std::min<size_t>(n, np); ++i) locals[i] = args.positional[i];
  if (def->has_varargs) {
    std::span<const Value> extra = n > np ? args.positional.subspan(np) : std::span<const Value>();
    Value tuple = t_.check(t_.heap().tuple(extra));
    if (tuple.is_error()) return false;
    locals[slot++] = tuple;
  } else if (n > np) {
    t_.fail("Too many positional arguments for call to `" + std::string(name) +
            "`: expected at most " + std::to_string(np) + ", got " + std::to_string(n));
    return false;
  }
  DictObj* kwargs = nullptr;
  if (def->has_kwargs) {
    Value d = t_.check(t_.heap().empty_dict());
    if (d.is_error()) return false;
    kwargs = d.as_dict();
    locals[slot] = d;
  }
  for (size_t i = 0; i < args.names.size(); ++i) {
    std::string_view key = args.names[i];
    uint32_t j = 0;
    while (j < np + nk && def->slots[j]->name != key) ++j;
    // The parameters passed over are work a step does not cover.
    if (!t_.charge_items(j)) return false;
    // j equal to np + nk means no parameter has this name.
    if (j < np + nk) {
      // A slot already bound, by position or by an earlier name, makes this name a duplicate.
      if (!locals[j].is_unbound()) {
        t_.fail("Argument `" + std::string(key) + "` given more than once in call to `" +
                std::string(name) + "`");
        return false;
      }
      locals[j] = args.named[i];
      continue;
    }
    if (kwargs == nullptr) {
      t_.fail("Unexpected keyword argument `" + std::string(key) + "` in call to `" +
              std::string(name) + "`");
      return false;
    }
    // A name that matches no parameter becomes a new string key of the kwargs dict; the same name
    // twice, from explicit arguments and from **, is rejected.
    Value k = t_.check(t_.heap().string(key));
    if (k.is_error()) return false;
    bool ok;
    if (dict_find(t_, kwargs, k, ok) != nullptr) {
      t_.fail("Argument `" + std::string(key) + "` given more than once in call to `" +
              std::string(name) + "`");
      return false;
    }
    if (!dict_set(t_, kwargs, k, args.named[i])) return false;
  }
  // Slots still unbound take their default; one with no default is a missing argument, reported as
  // positional or named-only by its slot.
  for (uint32_t j = 0; j < np + nk; ++j) {
    if (!locals[j].is_unbound()) continue;
    if (!fn->defaults[j].is_unbound()) {
      locals[j] = fn->defaults[j];
      continue;
    }
    t_.fail(std::string(j < np ? "Missing parameter `" : "Missing named-only parameter `") +
            std::string(def->slots[j]->name) + "` for call to `" + std::string(name) + "`");
    return false;
  }
  // Annotated parameters.
  for (uint32_t j = 0; j < def->num_params(); ++j) {
    const Param* p = def->slots[j];
    if (p->type == nullptr) continue;
    // type_matches gives 1 for a match and 0 for a mismatch, reported here; any other result fails
    // without a message from here.
    auto check = [&](Value v) {
      int m = type_matches(t_, *p->type, v);
      if (m == 0)
        t_.fail(type_mismatch("parameter `" + std::string(p->name) + "`", p->type->text, v));
      return m == 1;
    };
    // An annotation on *args is checked against each item of the tuple, one on **kwargs against
    // each value of the dict.
    if (p->kind == Param::kStarArgs) {
      const TupleObj* tu = locals[j].as_tuple();
      for (uint32_t i = 0; i < tu->size; ++i) {
        if (!check(tu->items()[i])) return false;
      }
    } else if (p->kind == Param::kKwargs) {
      bool ok = true;
      dict_for_each(locals[j].as_dict(), [&](const DictEntry& e) { ok = ok && check(e.value); });
      if (!ok) return false;
    } else if (!check(locals[j])) {
      return false;
    }
  }
  return true;
}

namespace {

Value call_depth_failed(Thread& t) {
  return t.fail("call depth limit exceeded: more than " + std::to_string(kMaxCallDepth) +
                " nested calls");
}

}  // namespace

// The depth test counts calls already on the thread's call stack; the locals block is fresh and
// unbound, and is released whether binding or the body fails.
Value Evaluator::call_function(FunctionObj* fn, const Args& args, Span call_site) {
  const FuncDef* def = fn->def;
  if (t_.calls().size() >= static_cast<size_t>(kMaxCallDepth)) return call_depth_failed(t_);
  auto mark = values_.mark();
  Value* locals = values_.push(def->num_locals);
  std::fill(locals, locals + def->num_locals, Value::unbound());
  Value result =
      bind_params(fn, args, locals) ? run_function(fn, locals, call_site) : Value::error();
  values_.release(mark);
  return result;
}

// Arguments are evaluated straight into the callee's first locals, which is valid because plain
// parameters with a matching count mean argument i is parameter i. The locals block is pushed
// before the arguments, so nested calls inside them use the stack above it.
Value Evaluator::call_plain(FunctionObj* fn, const CallExpr* c, Frame& f) {
  const FuncDef* def = fn->def;
  auto mark = values_.mark();
  Value* locals = values_.push(def->num_locals);
  const uint32_t n = c->args.size;
  for (uint32_t i = 0; i < n; ++i) {
    Value v = eval(c->args[i].value, f);
    if (v.is_error()) {
      values_.release(mark);
      return v;
    }
    locals[i] = v;
  }
  Value result;
  // The depth limit is tested after the arguments are evaluated, so an error in an argument is
  // reported first.
  if (t_.calls().size() >= static_cast<size_t>(kMaxCallDepth)) {
    result = call_depth_failed(t_);
  } else {
    std::fill(locals + n, locals + def->num_locals, Value::unbound());
    Span saved = current_call_;
    current_call_ = c->span;
    result = run_function(fn, locals, c->span);
    current_call_ = saved;
  }
  values_.release(mark);
  return result;
}

Value Evaluator::run_function(FunctionObj* fn, Value* locals, Span call_site) {
  const FuncDef* def = fn->def;
  // Each local that a nested function captures is wrapped in a cell holding its current value, a
  // bound parameter or unbound, before the body runs.
  for (uint32_t c : def->cells) {
    CellObj* cell = t_.heap().make_array<CellObj>(1);
    if (cell == nullptr) return t_.fail_memory();
    cell->value = locals[c];
    locals[c] = Value::object(Tag::kCell, cell);
  }
  // The call record is pushed after the cells are made, so the one failure that returns early does
  // not leave a record behind; it is popped on every path below.
  t_.calls().push_back(Thread::Call{def->name, call_site});
  // The frame carries the function's def so that return statements can check its return
  // annotation.
  Frame frame{locals, fn->free, def};
  Value result;
  if (def->lambda_body != nullptr) {
    result = eval(def->lambda_body, frame);
  } else {
    Flow flow = exec_block(def->body, frame);
    if (flow == Flow::kError) {
      result = Value::error();
    } else if (flow == Flow::kReturn) {
      // A return statement has already checked its value and left it in return_value_.
      result = return_value_;
    } else {
      result = Value::none();
      // Falling off the end yields None, which must still satisfy the return annotation: def f()
      // -> int: pass fails when called.
      if (def->return_type != nullptr) {
        int m = type_matches(t_, *def->return_type, result);
        if (m != 1) {
          if (m == 0) t_.fail(type_mismatch("return value", def->return_type->text, result));
          t_.locate(def->span);
          result = Value::error();
        }
      }
    }
  }
  t_.calls().pop_back();
  return result;
}

// Unbound local, cell and free variables all report "Local variable ... referenced before
// assignment"; globals have their own message. An unresolved name fails only when evaluated, so
// one in a branch never taken does not stop the run.
Value Evaluator::load(const Ident* id, Frame& f) {
  const Binding& b = id->binding;
  Value v;
  switch (b.scope) {
    case Scope::kLocal:
      v = f.locals[b.index];
      break;
    case Scope::kCell:
      v = f.locals[b.index].as_cell()->value;
      break;
    case Scope::kFree:
      v = f.free[b.index]->value;
      break;
    case Scope::kGlobal:
      v = module_.globals[b.index];
      if (v.is_unbound()) {
        return t_.fail("Global variable `" + std::string(id->name) +
                       "` referenced before assignment");
      }
      return v;
    case Scope::kUniversal:
      return universe_.get(b.index);
    case Scope::kUnresolved:
      return t_.fail("Variable `" + std::string(id->name) + "` not found");
  }
  if (v.is_unbound()) {
    return t_.fail("Local variable `" + std::string(id->name) + "` referenced before assignment");
  }
  return v;
}

// Cell and free variables are written through the shared cell, so closures see the new value;
// universal and unresolved names cannot be assigned.
bool Evaluator::store(const Ident* id, Value v, Frame& f) {
  const Binding& b = id->binding;
  switch (b.scope) {
    case Scope::kLocal:
      f.locals[b.index] = v;
      return true;
    case Scope::kCell:
      f.locals[b.index].as_cell()->value = v;
      return true;
    case Scope::kFree:
      f.free[b.index]->value = v;
      return true;
    case Scope::kGlobal:
      module_.globals[b.index] = v;
      return true;
    default:
      t_.fail("cannot assign to `" + std::string(id->name) + "`");
      return false;
  }
}

bool Evaluator::assign_target(const Expr* target, Value v, Frame& f) {
  switch (target->kind) {
    case ExprKind::kIdent:
      return store(static_cast<const Ident*>(target), v, f);
    case ExprKind::kTuple:
    case ExprKind::kList: {
      const SeqExpr* s = static_cast<const SeqExpr*>(target);
      // A tuple's items are read in place: nothing the targets do changes
      // them. A list's are copied first: a target may change the list.
      if (v.is_tuple() && v.as_tuple()->size == s->items.size) {
        const TupleObj* tu = v.as_tuple();
        for (uint32_t i = 0; i < s->items.size; ++i) {
          if (!assign(s->items[i], tu->items()[i], f)) return false;
        }
        return true;
      }
      std::vector<Value> items;
      if (v.is_list() || v.is_tuple()) {
        uint32_t n;
        const Value* p = sequence_items(v, n);
        items.assign(p, p + n);
      } else if (!is_iterable(v)) {
        t_.fail("Value of type `" + std::string(type_name(v)) + "` cannot be unpacked");
        t_.locate(target->span);
        return false;
      } else if (!collect(t_, v, items)) {
        return false;
      }
      // Example: a, b = [1] fails with "too few values to unpack (got 1, want 2)".
      if (items.size() != s->items.size) {
        t_.fail(std::string(items.size() < s->items.size ? "too few" : "too many") +
                " values to unpack (got " + std::to_string(items.size()) + ", want " +
                std::to_string(s->items.size) + ")");
        t_.locate(target->span);
        return false;
      }
      for (uint32_t i = 0; i < s->items.size; ++i) {
        if (!assign(s->items[i], items[i], f)) return false;
      }
      return true;
    }
    // The container and index are evaluated after the right-hand side, which exec has already
    // evaluated.
    case ExprKind::kIndex: {
      const IndexExpr* ix = static_cast<const IndexExpr*>(target);
      Value x = eval(ix->x, f);
      if (x.is_error()) return false;
      Value i = eval(ix->index, f);
      if (i.is_error()) return false;
      if (!set_index(t_, x, i, v)) {
        t_.locate(target->span);
        return false;
      }
      return true;
    }
    // A dot target always fails, after its object is evaluated.
    case ExprKind::kDot: {
      const DotExpr* d = static_cast<const DotExpr*>(target);
      Value x = eval(d->x, f);
      if (x.is_error()) return false;
      t_.fail("Object of type `" + std::string(type_name(x)) + "` has no settable field `" +
              std::string(d->name) + "`");
      t_.locate(target->span);
      return false;
    }
    default:
      t_.fail("cannot assign to this expression");
      t_.locate(target->span);
      return false;
  }
}

bool Evaluator::augmented(const AugAssignStmt* s, Frame& f) {
  // The flag passed to binary_op is set only for += and |=.
  bool in_place = s->op == BinOp::kPlus || s->op == BinOp::kPipe;
  switch (s->lhs->kind) {
    case ExprKind::kIdent: {
      const Ident* id = static_cast<const Ident*>(s->lhs);
      // The old value is loaded before the right side is evaluated, so the right side cannot
      // change what is combined.
      Value old = load(id, f);
      if (old.is_error()) {
        t_.locate(id->span);
        return false;
      }
      Value y = eval(s->rhs, f);
      if (y.is_error()) return false;
      Value r;
      if (!small_int_op(s->op, old, y, r)) r = binary_op(t_, s->op, old, y, in_place);
      if (r.is_error()) return false;
      return store(id, r, f);
    }
    case ExprKind::kIndex: {
      // The container and index are evaluated once and reused for both the read and the write: in
      // a[g()] += 1, g runs once.
      const IndexExpr* ix = static_cast<const IndexExpr*>(s->lhs);
      Value x = eval(ix->x, f);
      if (x.is_error()) return false;
      Value i = eval(ix->index, f);
      if (i.is_error()) return false;
      Value old = index_value(t_, x, i);
      if (old.is_error()) {
        t_.locate(s->lhs->span);
        return false;
      }
      Value y = eval(s->rhs, f);
      if (y.is_error()) return false;
      Value r = binary_op(t_, s->op, old, y, in_place);
      if (r.is_error()) return false;
      return set_index(t_, x, i, r);
    }
    // Every other target is treated as a dot expression, whose field cannot be set; exec() locates
    // the statement's span.
    default: {
      Value x = eval(static_cast<const DotExpr*>(s->lhs)->x, f);
      if (x.is_error()) return false;
      t_.fail("Object of type `" + std::string(type_name(x)) + "` has no settable field `" +
              std::string(static_cast<const DotExpr*>(s->lhs)->name) + "`");
      return false;
    }
  }
}

// body's flow decides the loop: normal and continue go on; break stops with a normal result;
// return and error stop and are passed up.
template <class Body>
Evaluator::Flow Evaluator::for_each(Value it, Body body) {
  auto run = [&](Value item, Flow& result) {
    Flow fl = body(item);
    if (fl == Flow::kNormal || fl == Flow::kContinue) return true;
    if (fl != Flow::kBreak) result = fl;
    return false;
  };
  Flow result = Flow::kNormal;
  switch (it.tag()) {
    case Tag::kList: {
      // A list and a dict are counted as being iterated while the loop runs and uncounted however
      // it ends; the list's size is reread on each pass.
      ListObj* l = it.as_list();
      ++l->iterators;
      for (uint32_t i = 0; i < l->size; ++i) {
        if (!run(l->items[i], result)) break;
      }
      --l->iterators;
      return result;
    }
    case Tag::kTuple: {
      const TupleObj* tu = it.as_tuple();
      for (uint32_t i = 0; i < tu->size; ++i) {
        if (!run(tu->items()[i], result)) break;
      }
      return result;
    }
    case Tag::kDict: {
      DictObj* d = it.as_dict();
      ++d->iterators;
      for (uint32_t i = 0; i < d->used; ++i) {
        // Deleted entries have an unbound key and are skipped; keys come out in entry order.
        if (d->entries[i].key.is_unbound()) continue;
        if (!run(d->entries[i].key, result)) break;
      }
      --d->iterators;
      return result;
    }
    case Tag::kRange: {
      const RangeObj* r = it.as_range();
      for (int64_t i = 0; i < r->length; ++i) {
        if (!run(Value::small_int(r->at(i)), result)) break;
      }
      return result;
    }
    case Tag::kStringElems: {
      std::string_view s = it.str();
      // string_elem yields the next element and advances i past it, which is why the loop has no
      // increment of its own.
      for (size_t i = 0; i < s.size();) {
        Value c = string_elem(t_, s, i);
        if (c.is_error()) return Flow::kError;
        if (!run(c, result)) break;
      }
      return result;
    }
    default:
      t_.fail("Value of type `" + std::string(type_name(it)) + "` is not iterable");
      return Flow::kError;
  }
}

// The result container is made before any clause runs, and each surviving combination of items
// adds to it.
Value Evaluator::eval_comprehension(const Comprehension* c, Frame& f) {
  Value result = t_.check(c->is_dict ? t_.heap().empty_dict() : t_.heap().empty_list());
  if (result.is_error()) return result;
  if (!comp_clauses(c, 0, f, result)) return Value::error();
  return result;
}

// The if clauses from k on run in a loop; the next for clause nests the rest
// (comp_for), so native recursion grows with the for clauses only.
bool Evaluator::comp_clauses(const Comprehension* c, uint32_t k, Frame& f, Value result) {
  for (; k < c->clauses.size; ++k) {
    const Clause& cl = c->clauses[k];
    if (cl.is_for) return comp_for(c, k, f, result);
    Value cond = eval(cl.expr, f);
    if (cond.is_error()) return false;
    // A false if clause drops the current item; true means no error, not that something was added.
    if (!is_true(cond)) return true;
  }
  if (c->is_dict) {
    Value key = eval(c->body, f);
    if (key.is_error()) return false;
    Value v = eval(c->value, f);
    if (v.is_error()) return false;
    if (!dict_set(t_, result.as_dict(), key, v)) {
      t_.locate(c->body->span);
      return false;
    }
    return true;
  }
  Value v = eval(c->body, f);
  if (v.is_error()) return false;
  // A failed append can only be the heap running out, so it is reported as memory.
  if (!t_.heap().list_append(result.as_list(), v)) {
    t_.fail_memory();
    return false;
  }
  return true;
}

// A for clause holds one level of native depth for all of its items: the
// clauses after it run at the same depth for each one.
bool Evaluator::comp_for(const Comprehension* c, uint32_t k, Frame& f, Value result) {
  const Clause& cl = c->clauses[k];
  if (!t_.enter()) {
    t_.locate(cl.span);
    return false;
  }
  Value it = eval(cl.expr, f);
  Flow flow = it.is_error() ? Flow::kError : for_each(it, [&](Value item) {
    // Each item charges a step here, as clauses do not pass through exec().
    if (!t_.step()) return Flow::kError;
    if (!assign(cl.target, item, f)) return Flow::kError;
    return comp_clauses(c, k + 1, f, result) ? Flow::kNormal : Flow::kError;
  });
  t_.leave();
  if (flow == Flow::kError) {
    t_.locate(cl.span);
    return false;
  }
  return true;
}

[[gnu::always_inline]] inline Evaluator::Flow Evaluator::exec_block(const Seq<Stmt*>& stmts,
                                                                    Frame& f) {
  // The first flow other than normal (break, continue, return or error) ends the block and goes to
  // the loop or function around it.
  for (const Stmt* s : stmts) {
    Flow fl = exec(s, f);
    if (fl != Flow::kNormal) return fl;
  }
  return Flow::kNormal;
}

Evaluator::Flow Evaluator::exec(const Stmt* s, Frame& f) {
  // Every statement charges a step and holds a depth level; leave() at the end gives the level
  // back on every path.
  if (!t_.step() || !t_.enter()) {
    t_.locate(s->span);
    return Flow::kError;
  }
  Flow flow = Flow::kNormal;
  switch (s->kind) {
    case StmtKind::kExpr:
      if (eval(static_cast<const ExprStmt*>(s)->x, f).is_error()) flow = Flow::kError;
      break;
    case StmtKind::kAssign: {
      const AssignStmt* a = static_cast<const AssignStmt*>(s);
      Value v = eval(a->rhs, f);
      if (v.is_error()) {
        flow = Flow::kError;
        break;
      }
      // An annotated assignment checks the value before storing it; its target is a single name. A
      // failure is located at the annotation.
      if (a->type != nullptr) {
        int m = type_matches(t_, *a->type, v);
        if (m != 1) {
          if (m == 0) {
            t_.fail(type_mismatch(
                "variable `" + std::string(static_cast<const Ident*>(a->lhs)->name) + "`",
                a->type->text, v));
          }
          t_.locate(a->type_expr->span);
          flow = Flow::kError;
          break;
        }
      }
      if (!assign(a->lhs, v, f)) flow = Flow::kError;
      break;
    }
    case StmtKind::kAugAssign:
      if (!augmented(static_cast<const AugAssignStmt*>(s), f)) flow = Flow::kError;
      break;
    case StmtKind::kDef: {
      const DefStmt* d = static_cast<const DefStmt*>(s);
      Value fn = make_function(d->def, f);
      // The function is made with its defaults evaluated now, then stored under its name.
      if (fn.is_error() || !store(d->name, fn, f)) flow = Flow::kError;
      break;
    }
    case StmtKind::kIf: {
      // An else branch that is one if statement (an elif) runs in the same
      // loop, charged and located as exec() would, so a long chain costs no
      // depth.
      const IfStmt* i = static_cast<const IfStmt*>(s);
      for (;;) {
        Value cond = eval(i->cond, f);
        if (cond.is_error()) {
          t_.locate(i->span);
          flow = Flow::kError;
          break;
        }
        if (is_true(cond)) {
          flow = exec_block(i->then_body, f);
          break;
        }
        const Seq<Stmt*>& body = i->else_body;
        if (body.size != 1 || body[0]->kind != StmtKind::kIf) {
          flow = exec_block(body, f);
          break;
        }
        i = static_cast<const IfStmt*>(body[0]);
        if (!t_.step()) {
          t_.locate(i->span);
          flow = Flow::kError;
          break;
        }
      }
      break;
    }
    case StmtKind::kFor: {
      const ForStmt* fs = static_cast<const ForStmt*>(s);
      // The iterable is evaluated once; break inside the body ends the loop with normal flow,
      // return and error are passed up.
      Value it = eval(fs->iterable, f);
      if (it.is_error()) {
        flow = Flow::kError;
        break;
      }
      flow = for_each(it, [&](Value item) {
        if (!assign(fs->target, item, f)) return Flow::kError;
        return exec_block(fs->body, f);
      });
      break;
    }
    case StmtKind::kReturn: {
      const ReturnStmt* r = static_cast<const ReturnStmt*>(s);
      Value v = r->x ? eval(r->x, f) : Value::none();
      if (v.is_error()) {
        flow = Flow::kError;
        break;
      }
      // The top-level frame has no def, so a return there checks no annotation.
      if (f.def != nullptr && f.def->return_type != nullptr) {
        int m = type_matches(t_, *f.def->return_type, v);
        if (m != 1) {
          if (m == 0) t_.fail(type_mismatch("return value", f.def->return_type->text, v));
          flow = Flow::kError;
          break;
        }
      }
      return_value_ = v;
      flow = Flow::kReturn;
      break;
    }
    case StmtKind::kBreak:
      flow = Flow::kBreak;
      break;
    case StmtKind::kContinue:
      flow = Flow::kContinue;
      break;
    case StmtKind::kPass:
      break;
    case StmtKind::kLoad: {
      // A load statement always fails: no modules can be loaded here.
      const LoadStmt* l = static_cast<const LoadStmt*>(s);
      t_.fail("Cannot load `" + std::string(l->module) +
              "`: no imports are available in this evaluation");
      flow = Flow::kError;
      break;
    }
  }
  t_.leave();
  // On error the statement's span is located as well, after any inner location.
  if (flow == Flow::kError) t_.locate(s->span);
  return flow;
}

}  // namespace starlark
