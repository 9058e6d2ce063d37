/*
 * Compiles annotation expressions into TypeSpec trees allocated in the program's arena, and checks
 * values against those trees. Compiler walks the expression and keeps only the first error with
 * its span; compile_type copies that error out. matches recurses through a TypeSpec and a value
 * together and answers 1, 0 or -1, charging steps for parameterized containers and stopping on the
 * nesting limit.
 */
#include "lib/starlark/types.hpp"

#include <vector>

#include "lib/starlark/limits.hpp"
#include "lib/starlark/value_ops.hpp"

namespace starlark {
namespace {

struct Named {
  std::string_view name;
  TypeSpec::Kind kind;
};
// Both None and NoneType name kNone; names are looked up by a linear scan.
constexpr Named kTypeNames[] = {
    {"None", TypeSpec::kNone}, {"NoneType", TypeSpec::kNone}, {"bool", TypeSpec::kBool},
    {"int", TypeSpec::kInt},   {"float", TypeSpec::kFloat},   {"str", TypeSpec::kString},
    {"list", TypeSpec::kList}, {"dict", TypeSpec::kDict},     {"tuple", TypeSpec::kTuple},
};

// Once failed_ is set, every further compile() returns nullptr at once, so message and where keep
// the first failure.
class Compiler {
 public:
  Compiler(Program& p, const Source& s) : program_(p), source_(s) {}

  const TypeSpec* compile(const Expr* e) {
    if (failed_) return nullptr;
    switch (e->kind) {
      case ExprKind::kIdent: {
        std::string_view name = static_cast<const Ident*>(e)->name;
        for (const Named& n : kTypeNames) {
          if (n.name == name) return make(n.kind, e, {});
        }
        return fail("unknown type `" + std::string(name) + "` in annotation", e);
      }
      case ExprKind::kBinary: {
        const BinaryExpr* b = static_cast<const BinaryExpr*>(e);
        // Only `|` is accepted; any other operator falls through to "invalid type annotation".
        if (b->op != BinOp::kPipe) break;
        // Both sides are compiled before failed_ is tested; if x failed, compiling y returns
        // nullptr straight away.
        const TypeSpec* x = compile(b->x);
        const TypeSpec* y = compile(b->y);
        if (failed_) return nullptr;
        return make(TypeSpec::kUnion, e, {x, y});
      }
      case ExprKind::kIndex: {
        const IndexExpr* ix = static_cast<const IndexExpr*>(e);
        const TypeSpec* base = compile(ix->x);
        if (failed_) return nullptr;
        std::vector<const TypeSpec*> args;
        // `dict[str, int]` has a tuple index and gives two arguments; `list[int]` gives one.
        if (ix->index->kind == ExprKind::kTuple) {
          for (const Expr* a : static_cast<const SeqExpr*>(ix->index)->items)
            args.push_back(compile(a));
        } else {
          args.push_back(compile(ix->index));
        }
        if (failed_) return nullptr;
        // The base must be plain list, dict or tuple: `list[int][str]`, `list[int, str]`,
        // `int[str]` and a union base are all rejected, while tuple takes any count.
        bool ok =
            base->parameterized == false &&
            ((base->kind == TypeSpec::kList && args.size() == 1) ||
             (base->kind == TypeSpec::kDict && args.size() == 2) || base->kind == TypeSpec::kTuple);
        if (!ok)
          return fail("`" + std::string(base->text) + "` cannot take these type arguments", e);
        TypeSpec* t = make(base->kind, e, args);
        // make() returns nullptr when the arena is full.
        if (t) t->parameterized = true;
        return t;
      }
      default:
        break;
    }
    return fail("invalid type annotation", e);
  }

  bool failed() const { return failed_; }
  std::string message;
  Span where;

 private:
  TypeSpec* make(TypeSpec::Kind kind, const Expr* e, const std::vector<const TypeSpec*>& args) {
    TypeSpec* t = program_.arena.make<TypeSpec>();
    if (t == nullptr) {
      fail("program size limit exceeded", e);
      return nullptr;
    }
    t->kind = kind;
    // The text is a view into the source text and stays valid only while the Source lives.
    t->text = source_.text().substr(e->span.begin, e->span.end - e->span.begin);
    if (!args.empty()) {
      t->args.data = program_.arena.make_array<const TypeSpec*>(args.size());
      if (t->args.data == nullptr) {
        fail("program size limit exceeded", e);
        return nullptr;
      }
      std::copy(args.begin(), args.end(), t->args.data);
      t->args.size = static_cast<uint32_t>(args.size());
    }
    return t;
  }

  // Returns nullptr_t so that callers can write `return fail(...)`.
  std::nullptr_t fail(std::string m, const Expr* e) {
    if (!failed_) {
      failed_ = true;
      message = std::move(m);
      where = e->span;
    }
    return nullptr;
  }

  Program& program_;
  const Source& source_;
  bool failed_ = false;
};

int matches(Thread& t, const TypeSpec& type, Value v, int depth) {
  // depth grows with every union alternative as well as every element, so deep unions count toward
  // kMaxValueDepth too.
  if (depth > kMaxValueDepth || !t.stack_room()) {
    t.fail("nesting limit exceeded: values nested deeper than " + std::to_string(kMaxValueDepth) +
           " levels");
    return -1;
  }
  switch (type.kind) {
    case TypeSpec::kNone:
      return v.is_none();
    case TypeSpec::kBool:
      return v.is_bool();
    case TypeSpec::kInt:
      return v.is_int();
    case TypeSpec::kFloat:
      return v.is_float();
    case TypeSpec::kString:
      return v.is_string();
    case TypeSpec::kUnion: {
      for (const TypeSpec* alt : type.args) {
        int m = matches(t, *alt, v, depth + 1);
        // A match (1) or an error (-1) ends the search; a mismatch tries the next alternative.
        if (m != 0) return m;
      }
      return 0;
    }
    case TypeSpec::kList:
    case TypeSpec::kTuple: {
      if (type.kind == TypeSpec::kList ? !v.is_list() : !v.is_tuple()) return 0;
      // An unparameterized list or tuple accepts any contents.
      if (!type.parameterized) return 1;
      uint32_t n;
      const Value* items = sequence_items(v, n);
      // A tuple must have exactly as many items as type arguments: tuple[int, str] rejects (1,).
      if (type.kind == TypeSpec::kTuple && n != type.args.size) return 0;
      // One step per eight items: a 20-item list charges 2 steps.
      if (!t.step(n / 8)) return -1;
      for (uint32_t i = 0; i < n; ++i) {
        const TypeSpec& item = *type.args[type.kind == TypeSpec::kList ? 0 : i];
        int m = matches(t, item, items[i], depth + 1);
        if (m != 1) return m;
      }
      return 1;
    }
    case TypeSpec::kDict: {
      if (!v.is_dict()) return 0;
      if (!type.parameterized) return 1;
      const DictObj* d = v.as_dict();
      if (!t.step(d->count / 8)) return -1;
      // Scans all used entry slots, skipping those whose key is unbound, while the charge above is
      // based on the live count.
      for (uint32_t i = 0; i < d->used; ++i) {
        const DictEntry& e = d->entries[i];
        if (e.key.is_unbound()) continue;
        int m = matches(t, *type.args[0], e.key, depth + 1);
        // A value is checked only after its key matched.
        if (m == 1) m = matches(t, *type.args[1], e.value, depth + 1);
        if (m != 1) return m;
      }
      return 1;
    }
  }
  return 0;
}

}  // namespace

const TypeSpec* compile_type(Program& program, const Source& source, const Expr* e,
                             std::string& message, Span& where) {
  Compiler c(program, source);
  const TypeSpec* t = c.compile(e);
  if (c.failed()) {
    message = std::move(c.message);
    where = c.where;
    return nullptr;
  }
  return t;
}

int type_matches(Thread& t, const TypeSpec& type, Value v) { return matches(t, type, v, 0); }

}  // namespace starlark
