// The evaluator: runs a resolved Program as a tree walk over its syntax.
//
// Frames keep their locals in a chunked value stack (never the heap), so a
// call costs no heap memory unless it creates closures or cells. Errors are
// recorded in the Thread; every node that sees a failed child returns at
// once, and the innermost node that sees the error gives it its span.
// Invariants:
//  1. Every eval() and exec() charges one step and holds one level of the
//     thread's native depth while it runs (names and small int literals,
//     which recurse no further, hold none). Shortcuts keep this exactly: small
//     int arithmetic over locals and literals, computed without side effects,
//     charges the steps of all its nodes at once and only when they and its
//     depth fit the limits, so every limit is reached where, and with the
//     error, the node-by-node walk would reach it.
//  2. A list or dict being iterated by a for loop or comprehension has its
//     iterator count raised until the loop ends, however it ends.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "lib/starlark/ast.hpp"
#include "lib/starlark/globals.hpp"
#include "lib/starlark/library.hpp"
#include "lib/starlark/source.hpp"
#include "lib/starlark/thread.hpp"

namespace starlark {

struct ModuleState {
  std::vector<Value> globals;  // one per Program::global_names slot
};

// Stack of value blocks with stable addresses: a block handed out is never
// moved while it is in use, and blocks are released in reverse order.
template <class T>
class ChunkStack {
 public:
  struct Mark {
    size_t chunk;
    size_t used;
  };
  Mark mark() const { return {current_, chunks_.empty() ? 0 : chunks_[current_].used}; }
  T* push(size_t n) {
    if (!chunks_.empty()) {
      Chunk& c = chunks_[current_];
      if (c.used + n <= c.size) {
        T* p = c.data.get() + c.used;
        c.used += n;
        return p;
      }
    }
    return push_chunk(n);
  }
  void release(Mark m) {
    for (size_t i = m.chunk + 1; i <= current_ && i < chunks_.size(); ++i) chunks_[i].used = 0;
    current_ = m.chunk;
    if (!chunks_.empty()) chunks_[current_].used = m.used;
  }

 private:
  // Moves to the next chunk (making it when needed) and takes n from it.
  T* push_chunk(size_t n);

  struct Chunk {
    std::unique_ptr<T[]> data;
    size_t size;
    size_t used;
  };
  std::vector<Chunk> chunks_;
  size_t current_ = 0;
};

class Evaluator {
 public:
  // Requires: program resolved against `universe` and module.globals sized
  // to program.num_globals; all outlive the evaluator.
  Evaluator(Thread& thread, const Program& program, const Source& source, const Globals& universe,
            ModuleState& module);
  Evaluator(const Evaluator&) = delete;
  Evaluator& operator=(const Evaluator&) = delete;

  // Runs the top-level statements. The value of the last statement when it
  // is an expression statement, else None; Value::error() on failure.
  Value run();

  // Calls any callable value (used by built-ins that take functions).
  Value call(Value fn, const Args& args, Span call_site);

 private:
  struct Frame {
    Value* locals;
    CellObj** free;
    const FuncDef* def;  // null at top level
  };
  enum class Flow { kNormal, kBreak, kContinue, kReturn, kError };

  // eval() reads local variables and small int literals in place and leaves
  // every other node to eval_nested(); both charge the node's step.
  Value eval(const Expr* e, Frame& f);
  Value eval_nested(const Expr* e, Frame& f);
  Value eval_node(const Expr* e, Frame& f);
  Value step_failed(const Expr* e);
  Flow exec_block(const Seq<Stmt*>& stmts, Frame& f);
  Flow exec(const Stmt* s, Frame& f);
  // An inner node holds one level of native depth (Thread::enter) while it
  // runs; left() gives it back and locates the node's error.
  Value left(const Expr* e, Value v);
  Value eval_binary(const BinaryExpr* b, Frame& f);
  [[gnu::noinline]] Value eval_binary_general(const BinaryExpr* b, Frame& f);
  template <int kLevels>
  bool peek(const Expr* e, const Frame& f, Value& v, uint32_t& steps, int& height);
  Value binary(const BinaryExpr* b, Frame& f);
  Value eval_call(const CallExpr* c, Frame& f);
  Value call_node(const CallExpr* c, Frame& f);
  Value eval_comprehension(const Comprehension* c, Frame& f);
  bool comp_clauses(const Comprehension* c, uint32_t k, Frame& f, Value result);
  bool comp_for(const Comprehension* c, uint32_t k, Frame& f, Value result);
  Value eval_dot(const DotExpr* d, Frame& f);
  Value make_function(const FuncDef* def, Frame& f);
  Value call_function(FunctionObj* fn, const Args& args, Span call_site);
  // A call by exactly as many positional arguments as the function's plain
  // parameters: they are evaluated straight into the callee's locals.
  Value call_plain(FunctionObj* fn, const CallExpr* c, Frame& f);
  // A built-in or method called by at most kFewArgs positional arguments,
  // which it takes from the native stack.
  static constexpr uint32_t kFewArgs = 4;
  Value call_builtin_few(const BuiltinRow& row, Value self, const CallExpr* c, Frame& f);
  // Runs fn's body over `locals` (its parameters bound, the rest unbound).
  Value run_function(FunctionObj* fn, Value* locals, Span call_site);
  bool bind_params(FunctionObj* fn, const Args& args, Value* locals);

  Value load(const Ident* id, Frame& f);
  bool store(const Ident* id, Value v, Frame& f);
  bool assign(const Expr* target, Value v, Frame& f);
  bool assign_target(const Expr* target, Value v, Frame& f);
  bool augmented(const AugAssignStmt* s, Frame& f);
  // Runs body(item) for each item of `iterable`; body returns a Flow.
  template <class Body>
  Flow for_each(Value iterable, Body body);

  Value string_constant(const StringLit* s);
  Value big_constant(const IntLit* n);

  Thread& t_;
  const Program& program_;
  const Source& source_;
  const Globals& universe_;
  ModuleState& module_;
  std::vector<Value> string_constants_;
  std::vector<Value> big_constants_;
  ChunkStack<Value> values_;
  ChunkStack<std::string_view> names_;
  Value return_value_;
  // The call expression being evaluated, shown in tracebacks of functions
  // that built-ins call back.
  Span current_call_;
};

}  // namespace starlark
