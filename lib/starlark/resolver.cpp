/*
 * Resolves each identifier in a parsed Program to a local, cell, free, global or universal slot,
 * and fills in slot counts for each function and the top level. Pass 1 (the walk_ methods) builds
 * Blocks for the module, each function body and each comprehension. It binds assigned names in
 * their block and queues every name occurrence as a Use. Pass 2 in run looks up each Use only
 * after all bindings are known, so a name assigned anywhere in a function is local throughout it.
 * A lookup that crosses a function boundary marks the outer local as a cell and adds a freevar to
 * each inner function on the way.
 */
#include "lib/starlark/resolver.hpp"

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "lib/base/interrupt.hpp"
#include "lib/starlark/library.hpp"
#include "lib/starlark/types.hpp"

namespace starlark {
namespace {

struct Block;

// One function being resolved, or the top level in toplevel_; local slots are numbered from 0 in
// the order new_local gives them out.
struct FuncState {
  FuncDef* def = nullptr;  // null for top-level code
  FuncState* parent = nullptr;
  Block* def_site = nullptr;  // where the function is defined, in the parent
  uint32_t num_locals = 0;
  // is_cell[i] tells whether local i is captured by an inner function; new_local grows it, so it
  // always has num_locals entries.
  std::vector<bool> is_cell;
  std::unordered_map<std::string_view, uint32_t> free_slots;  // name -> freevars index
  // freevars[k] is how the parent sees the k-th captured name: one of its locals, later turned
  // into a cell, or one of its own freevars; free_slots keeps one entry per name.
  std::vector<Binding> freevars;

  uint32_t new_local() {
    is_cell.push_back(false);
    return num_locals++;
  }
};

// A lexical scope. A comprehension block shares its function with its parent block, so its names
// become extra locals of that function; in the module block, names maps to global indices.
struct Block {
  Block* parent = nullptr;
  FuncState* func = nullptr;
  bool is_module = false;
  std::unordered_map<std::string_view, uint32_t> names;

  const uint32_t* find(std::string_view name) const {
    auto it = names.find(name);
    return it == names.end() ? nullptr : &it->second;
  }
};

// A name occurrence, read or bound, with the block it appears in; pass 2 resolves it from that
// block.
struct Use {
  Ident* ident;
  Block* block;
};

class Resolver {
 public:
  Resolver(Program& program, const Source& source, const ResolveEnv& env)
      : program_(program), source_(source), env_(env) {}

  bool run() {
    module_ = new_block(nullptr, &toplevel_);
    module_->is_module = true;
    // Predeclared names take the first global slots in their given order; a program binding of one
    // reuses its slot.
    for (std::string_view name : env_.predeclared) bind_global(name);
    walk_stmts(program_.stmts, module_);
    if (failed_) return false;
    for (const Use& u : uses_) {
      if (++walked_ % kPollNodes == 0 && base::interrupt::poll()) {
        fail_interrupted();
        return false;
      }
      Binding b = lookup(u.ident->name, u.block->func, u.block);
      if (failed_) return false;
      if (b.scope == Scope::kUnresolved) {
        fail("Variable `" + std::string(u.ident->name) + "` not found", u.ident->span);
        return false;
      }
      u.ident->binding = b;
    }
    // Locals captured by inner functions are cells for all their uses.
    for (const Use& u : uses_) {
      // This must wait for every lookup: a later lookup can mark a local as a cell after earlier
      // uses of it were already bound as kLocal.
      if (u.ident->binding.scope == Scope::kLocal &&
          u.block->func->is_cell[u.ident->binding.index]) {
        u.ident->binding.scope = Scope::kCell;
      }
    }
    // finish must also follow the lookups, which are what set is_cell and add freevars.
    for (auto& f : funcs_) finish(*f);
    program_.num_toplevel_locals = toplevel_.num_locals;
    program_.toplevel_cells = cells_of(toplevel_);
    program_.num_globals = static_cast<uint32_t>(global_names_.size());
    program_.global_names = copy(global_names_);
    return !failed_;
  }

  Error take_error() { return std::move(error_); }

 private:
  // blocks_ owns every Block, so the raw parent pointers stay valid while the Resolver lives.
  Block* new_block(Block* parent, FuncState* func) {
    blocks_.push_back(std::make_unique<Block>());
    Block* b = blocks_.back().get();
    b->parent = parent;
    b->func = func;
    return b;
  }

  // The embedder reports the interrupt in place of this failure, so it
  // points nowhere: no snippet of the text is rendered for it.
  void fail_interrupted() {
    failed_ = true;
    error_.message = "interrupted";
  }

  // Only the first failure is kept; later calls do nothing.
  void fail(std::string message, Span span) {
    if (failed_) return;
    failed_ = true;
    error_.message = std::move(message);
    error_.has_span = true;
    error_.span = span;
  }

  // A global index is the name's position in global_names_; binding a name again returns its first
  // slot.
  uint32_t bind_global(std::string_view name) {
    if (const uint32_t* slot = module_->find(name)) return *slot;
    global_names_.push_back(name);
    module_->names.emplace(name, static_cast<uint32_t>(global_names_.size() - 1));
    return static_cast<uint32_t>(global_names_.size() - 1);
  }

  // A name bound twice in one block keeps one slot. The binding site is queued as a Use, so the
  // target Ident gets its Binding in pass 2 like any read.
  void bind(Ident* id, Block* b) {
    if (b->is_module) {
      bind_global(id->name);
    } else if (b->find(id->name) == nullptr) {
      b->names.emplace(id->name, b->func->new_local());
    }
    uses_.push_back({id, b});
  }

  // --- Pass 1 ---------------------------------------------------------------

  void walk_stmts(const Seq<Stmt*>& stmts, Block* b) {
    for (Stmt* s : stmts) {
      walk_stmt(s, b);
      if (failed_) return;
    }
  }

  void walk_stmt(Stmt* s, Block* b) {
    switch (s->kind) {
      case StmtKind::kExpr:
        walk_expr(static_cast<ExprStmt*>(s)->x, b);
        break;
      case StmtKind::kAssign: {
        AssignStmt* a = static_cast<AssignStmt*>(s);
        if (a->rhs) walk_expr(a->rhs, b);
        // An annotation-only assignment has no rhs; its type is still compiled and its target
        // bound.
        if (a->type_expr) a->type = compile(a->type_expr);
        // Both sides only queue Uses, so `x = x` in a function resolves both to the local x.
        bind_target(a->lhs, b);
        break;
      }
      case StmtKind::kAugAssign: {
        AugAssignStmt* a = static_cast<AugAssignStmt*>(s);
        walk_expr(a->rhs, b);
        // Binding the target makes `x += 1` in a function refer to a local x.
        bind_target(a->lhs, b);
        break;
      }
      case StmtKind::kDef: {
        DefStmt* d = static_cast<DefStmt*>(s);
        bind(d->name, b);
        walk_function(d->def, b);
        break;
      }
      case StmtKind::kIf: {
        // An elif chain (an else body of one if) is walked in a loop.
        IfStmt* i = static_cast<IfStmt*>(s);
        for (;;) {
          walk_expr(i->cond, b);
          walk_stmts(i->then_body, b);
          // The loop follows else only when it holds exactly one if, so a long elif chain adds no
          // recursion; the last else body is walked after it.
          if (failed_ || i->else_body.size != 1 || i->else_body[0]->kind != StmtKind::kIf) break;
          i = static_cast<IfStmt*>(i->else_body[0]);
        }
        walk_stmts(i->else_body, b);
        break;
      }
      case StmtKind::kFor: {
        ForStmt* f = static_cast<ForStmt*>(s);
        walk_expr(f->iterable, b);
        bind_target(f->target, b);
        walk_stmts(f->body, b);
        break;
      }
      case StmtKind::kReturn: {
        ReturnStmt* r = static_cast<ReturnStmt*>(s);
        if (r->x) walk_expr(r->x, b);
        break;
      }
      case StmtKind::kLoad: {
        LoadStmt* l = static_cast<LoadStmt*>(s);
        for (Ident* id : l->locals) bind(id, b);
        break;
      }
      case StmtKind::kBreak:
      case StmtKind::kContinue:
      case StmtKind::kPass:
        break;
    }
  }

  void bind_target(Expr* e, Block* b) {
    switch (e->kind) {
      case ExprKind::kIdent:
        bind(static_cast<Ident*>(e), b);
        break;
      case ExprKind::kTuple:
      case ExprKind::kList:
        // Unpacking such as `a, [b, c] = ...` binds names at any depth.
        for (Expr* item : static_cast<SeqExpr*>(e)->items) bind_target(item, b);
        break;
      default:
        // x[i] and x.f targets read their operands.
        walk_expr(e, b);
        break;
    }
  }

  // On a null result from compile_type, its message and span become the error and the type stays
  // null.
  const TypeSpec* compile(Expr* e) {
    std::string message;
    Span where;
    const TypeSpec* t = compile_type(program_, source_, e, message, where);
    if (t == nullptr) fail(message, where);
    return t;
  }

  void walk_function(FuncDef* def, Block* b) {
    // Defaults and annotations belong to the enclosing block.
    def->plain_params = def->num_kwonly == 0 && !def->has_varargs && !def->has_kwargs;
    for (Param& p : def->params) {
      if (p.default_value) walk_expr(p.default_value, b);
      if (p.type_expr) p.type = compile(p.type_expr);
      if (p.type_expr) def->plain_params = false;
    }
    if (def->return_type_expr) def->return_type = compile(def->return_type_expr);
    funcs_.push_back(std::make_unique<FuncState>());
    FuncState* f = funcs_.back().get();
    f->def = def;
    // def_site lets lookup resume in the exact enclosing block, which may be a comprehension.
    f->parent = b->func;
    f->def_site = b;
    Block* body = new_block(b, f);
    // Parameters take slots 0, 1, ... in def->slots order before any body name; they are not
    // queued as Uses.
    for (Param* p : def->slots) body->names.emplace(p->name, f->new_local());
    if (def->lambda_body) {
      walk_expr(def->lambda_body, body);
    } else {
      walk_stmts(def->body, body);
    }
  }

  void walk_expr(Expr* e, Block* b) {
    if (failed_ || e == nullptr) return;
    // walked_ is shared with pass 2, so the polling interval runs on across both passes.
    if (++walked_ % kPollNodes == 0 && base::interrupt::poll()) {
      fail_interrupted();
      return;
    }
    switch (e->kind) {
      case ExprKind::kIdent:
        uses_.push_back({static_cast<Ident*>(e), b});
        break;
      case ExprKind::kInt:
      case ExprKind::kFloat:
      case ExprKind::kString:
        break;
      case ExprKind::kList:
      case ExprKind::kTuple:
        for (Expr* x : static_cast<SeqExpr*>(e)->items) walk_expr(x, b);
        break;
      case ExprKind::kDict: {
        DictExpr* d = static_cast<DictExpr*>(e);
        for (uint32_t i = 0; i < d->keys.size; ++i) {
          walk_expr(d->keys[i], b);
          walk_expr(d->values[i], b);
        }
        break;
      }
      case ExprKind::kComp: {
        Comprehension* c = static_cast<Comprehension*>(e);
        // The first iterable is evaluated in the enclosing block.
        walk_expr(c->clauses[0].expr, b);
        // Comprehension names go in a new block of the same function, so `[x for x in xs]` at top
        // level makes x a top-level local, not a global.
        Block* inner = new_block(b, b->func);
        for (uint32_t i = 0; i < c->clauses.size; ++i) {
          Clause& cl = c->clauses[i];
          if (cl.is_for) {
            // Later iterables and every if condition are walked in the inner block, where they see
            // the earlier loop variables.
            if (i > 0) walk_expr(cl.expr, inner);
            bind_target(cl.target, inner);
          } else {
            walk_expr(cl.expr, inner);
          }
        }
        walk_expr(c->body, inner);
        walk_expr(c->value, inner);
        break;
      }
      case ExprKind::kUnary:
        walk_expr(static_cast<UnaryExpr*>(e)->x, b);
        break;
      case ExprKind::kBinary:
        walk_expr(static_cast<BinaryExpr*>(e)->x, b);
        walk_expr(static_cast<BinaryExpr*>(e)->y, b);
        break;
      case ExprKind::kCond: {
        CondExpr* c = static_cast<CondExpr*>(e);
        walk_expr(c->cond, b);
        walk_expr(c->then_expr, b);
        walk_expr(c->else_expr, b);
        break;
      }
      case ExprKind::kCall: {
        CallExpr* c = static_cast<CallExpr*>(e);
        walk_expr(c->fn, b);
        for (Arg& a : c->args) walk_expr(a.value, b);
        break;
      }
      case ExprKind::kDot: {
        DotExpr* d = static_cast<DotExpr*>(e);
        // The method lookups for the three receiver tags are stored on the node.
        d->methods[0] = find_method(Tag::kString, d->name);
        d->methods[1] = find_method(Tag::kList, d->name);
        d->methods[2] = find_method(Tag::kDict, d->name);
        walk_expr(d->x, b);
        break;
      }
      case ExprKind::kIndex:
        walk_expr(static_cast<IndexExpr*>(e)->x, b);
        walk_expr(static_cast<IndexExpr*>(e)->index, b);
        break;
      case ExprKind::kSlice: {
        SliceExpr* s = static_cast<SliceExpr*>(e);
        walk_expr(s->x, b);
        walk_expr(s->lo, b);
        walk_expr(s->hi, b);
        walk_expr(s->step, b);
        break;
      }
      case ExprKind::kLambda:
        walk_function(static_cast<LambdaExpr*>(e)->def, b);
        break;
    }
  }

  // --- Pass 2 ---------------------------------------------------------------

  Binding lookup(std::string_view name, FuncState* f, Block* start) {
    // Searches f's blocks outward from start, stopping at the module or at the first block of
    // another function. At the top level or at the module, module names then env_.universal
    // decide, and a miss returns the default Binding, reported by run as not found. Otherwise the
    // parent is searched from def_site: a parent local becomes a cell, and a parent local or
    // freevar becomes a freevar of f. A global, universal or miss passes through unchanged.
    Block* b = start;
    for (; b != nullptr && !b->is_module && b->func == f; b = b->parent) {
      if (const uint32_t* slot = b->find(name)) return {Scope::kLocal, *slot};
    }
    if (f->parent == nullptr || b == nullptr || b->is_module) {
      if (const uint32_t* slot = module_->find(name)) return {Scope::kGlobal, *slot};
      int u = env_.universal ? env_.universal(name) : -1;
      if (u >= 0) return {Scope::kUniversal, static_cast<uint32_t>(u)};
      return {};
    }
    // For `def outer(): x = 1` with `def inner(): return x`, x misses inner's block. This call
    // finds outer's slot 0, marks outer.is_cell[0], records inner.freevars[0] = {kLocal, 0} and
    // returns {kFree, 0}.
    Binding outer = lookup(name, f->parent, f->def_site);
    if (outer.scope == Scope::kLocal) {
      f->parent->is_cell[outer.index] = true;
    } else if (outer.scope != Scope::kFree) {
      return outer;
    }
    auto [it, fresh] = f->free_slots.try_emplace(name, static_cast<uint32_t>(f->freevars.size()));
    if (fresh) f->freevars.push_back(outer);
    return {Scope::kFree, it->second};
  }

  // Lists cell slots in ascending order.
  Seq<uint32_t> cells_of(const FuncState& f) {
    std::vector<uint32_t> cells;
    for (uint32_t i = 0; i < f.num_locals; ++i) {
      if (f.is_cell[i]) cells.push_back(i);
    }
    return copy(cells);
  }

  // Fills the FuncDef; num_locals counts the parameters, body names and comprehension variables.
  void finish(FuncState& f) {
    f.def->num_locals = f.num_locals;
    f.def->cells = cells_of(f);
    // A captured local of the parent is passed as its cell.
    for (Binding& b : f.freevars) {
      if (b.scope == Scope::kLocal) b.scope = Scope::kCell;
    }
    f.def->freevars = copy(f.freevars);
  }

  template <class T>
  Seq<T> copy(const std::vector<T>& v) {
    Seq<T> s;
    // An empty vector gives an empty Seq without touching the arena, so it cannot fail.
    if (v.empty()) return s;
    s.data = program_.arena.make_array<T>(v.size());
    // A null array means the program size limit was hit; the error has an empty Span and the
    // caller gets an empty Seq.
    if (s.data == nullptr) {
      fail("program size limit exceeded", Span{});
      return Seq<T>{};
    }
    std::copy(v.begin(), v.end(), s.data);
    s.size = static_cast<uint32_t>(v.size());
    return s;
  }

  Program& program_;
  const Source& source_;
  const ResolveEnv& env_;
  // Stands for the module's own code; its def and parent stay null, which is how lookup knows it
  // reached the top.
  FuncState toplevel_;
  Block* module_ = nullptr;
  std::vector<std::unique_ptr<Block>> blocks_;
  std::vector<std::unique_ptr<FuncState>> funcs_;
  std::vector<Use> uses_;
  std::vector<std::string_view> global_names_;
  // Expressions walked and names looked up, for polling for an interrupt
  // every kPollNodes of them.
  static constexpr uint64_t kPollNodes = 4096;
  uint64_t walked_ = 0;
  bool failed_ = false;
  Error error_;
};

}  // namespace

// Bindings and counts are written into the tree as they are found, so on failure the tree may be
// partly annotated; only the first error is returned.
base::Result<base::Unit, Error> resolve(Program& program, const Source& source,
                                        const ResolveEnv& env) {
  Resolver r(program, source, env);
  if (!r.run()) return base::err(r.take_error());
  return base::Unit{};
}

}  // namespace starlark
