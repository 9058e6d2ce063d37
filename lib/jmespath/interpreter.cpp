/*
 * Evaluates a parsed expression tree against a JSON value by recursive descent. search checks the
 * input's depth and hands the root to eval, which dispatches on each node's kind and reaches
 * children by index into the Ast's node, string, int, literal and list tables. Each eval first
 * checks recursion depth and native stack room, then charges one step on the shared WorkMeter;
 * bulk work such as long name lookups, flattening, slicing, equality and argument checks is
 * charged separately through charged. call checks arity and argument types, then hands the
 * function a CallContext that can evaluate exprefs, charge the same meter and build values under
 * the same limits.
 */
#include "lib/jmespath/interpreter.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace jmespath {
namespace {

template <class T>
using Result = base::Result<T, Error>;

// Field names up to this long cost a lookup no more than its step.
constexpr uint32_t kFreeNameBytes = 64;

// The unquoted function name written at `offset` of the text.
std::string_view name_at(std::string_view text, uint32_t offset) {
  // Only ASCII letters, digits and underscore count, so for the text "sum(a)" at offset 0 the
  // result is "sum".
  size_t end = offset;
  while (end < text.size()) {
    char c = text[end];
    bool name_char =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (c >= '0' && c <= '9');
    if (!name_char) break;
    ++end;
  }
  return text.substr(offset, end - offset);
}

// Python slice bounds: the first index and the count of selected elements.
struct SliceRange {
  int64_t first = 0;
  int64_t count = 0;
};

// Bit 1 of `present` marks a written start, bit 2 a written stop. Bounds are computed in 128 bits
// so that adding len to a bound near the int64 minimum, or taking stop minus start, cannot
// overflow; the results fit back since start lies in [-1, len] and count never exceeds len.
SliceRange slice_range(int64_t len, const int64_t parts[3], uint8_t present, int64_t step) {
  using I = __int128;
  I n = len;
  // A negative bound counts from the end; one still outside the array is clamped to just past the
  // side the walk moves away from, e.g. len 5, step -1, stop -10 becomes -5, then -1, so the walk
  // includes index 0.
  auto clamp_bound = [&](I v) -> I {
    if (v < 0) {
      v += n;
      if (v < 0) v = step < 0 ? -1 : 0;
    } else if (v >= n) {
      v = step < 0 ? n - 1 : n;
    }
    return v;
  };
  // Defaults: a forward walk runs from 0 up to n exclusive, a backward walk from n-1 down to -1
  // exclusive.
  I start = (present & 1) ? clamp_bound(parts[0]) : (step < 0 ? n - 1 : 0);
  I stop = (present & 2) ? clamp_bound(parts[1]) : (step < 0 ? -1 : n);
  I count = 0;
  if (step > 0) {
    // This is the ceiling of (stop - start) / step: len 5, defaults, step 2 gives (5 - 0 - 1) / 2
    // + 1 = 3, the indices 0, 2, 4.
    if (stop > start) count = (stop - start - 1) / step + 1;
  } else {
    // len 5 with defaults and step -1: (4 - (-1) - 1) / 1 + 1 = 5, the indices 4 down to 0.
    if (start > stop) count = (start - stop - 1) / (-static_cast<I>(step)) + 1;
  }
  return SliceRange{static_cast<int64_t>(start), static_cast<int64_t>(count)};
}

}  // namespace

Error too_deep(uint32_t offset) {
  return Error::runtime(ErrorCode::kLimit, "Value nested too deeply", offset);
}

// Depth is tested first, so a value both too deep and too large reports the depth error.
std::optional<Error> check_value_limits(const Value& v, uint32_t offset) {
  if (v.depth() > kMaxValueDepth) return too_deep(offset);
  if (v.nodes() > kMaxValueNodes || v.bytes() > kMaxValueBytes)
    return Error::runtime(ErrorCode::kLimit, "Value too large", offset);
  return std::nullopt;
}

Result<base::Unit> Interpreter::charged(bool within, uint32_t offset) const {
  // When both the call budget and the step limit are passed, the call budget's message is the one
  // given.
  if (within) return base::Unit{};
  if (meter_.call_budget_spent()) {
    return base::err(
        Error::runtime(ErrorCode::kLimit, base::CallBudget::exceeded_message(), offset));
  }
  return base::err(Error::runtime(ErrorCode::kLimit, "Evaluation step limit exceeded", offset));
}

Result<Value> Interpreter::checked(Value v, uint32_t offset) const {
  if (auto e = check_value_limits(v, offset)) return base::err(std::move(*e));
  return v;
}

Result<Value> Interpreter::search(const Value& data) {
  // The input is refused before any step is charged; offset 0 stands for the whole expression, as
  // no node is being evaluated yet.
  if (data.depth() > kMaxValueDepth) return base::err(too_deep(0));
  return eval(ast_.root, data, 0);
}

Result<Value> Interpreter::eval(uint32_t index, const Value& current, uint32_t depth) {
  const Node& node = ast_.nodes[index];
  // Both bounds are tested before the step is charged; children get d, so each level of tree
  // nesting adds one to depth.
  if (depth >= kMaxEvalDepth || !base::NativeStack::has_room(stack_floor_))
    return base::err(
        Error::runtime(ErrorCode::kLimit, "Expression nested too deeply", node.offset));
  // Every node costs a step, even kCurrent and kLiteral.
  QUORUM_CHECK(charged(meter_.step(), node.offset));
  const uint32_t d = depth + 1;
  switch (node.kind) {
    case NodeKind::kCurrent:
      return current;
    case NodeKind::kField: {
      // A lookup compares the name with a key at each of its probes; only
      // long names make that more than the step.
      if (node.b > kFreeNameBytes && current.is_object()) {
        // An empty object is probed once, as the step already counts.
        uint64_t probes = std::bit_width(current.as_object().size());
        // A 100-byte name looked up in an 8-member object: bit_width(8) = 4 probes, so 400 bytes
        // are charged.
        QUORUM_CHECK(charged(meter_.bytes(probes * node.b), node.offset));
      }
      // node.a and node.b are the name's offset and length in the Ast's strings; when find gives
      // no member the result is null.
      const Value* v = current.find(ast_.string(node.a, node.b));
      return v ? *v : Value();
    }
    case NodeKind::kLiteral:
      return ast_.literals[node.a];
    case NodeKind::kIndex: {
      if (!current.is_array()) return Value();
      const Array& items = current.as_array();
      // With three items, -1 becomes 2 and selects the last one; -4 becomes -1 and gives null.
      int64_t i = ast_.ints[node.a];
      auto n = static_cast<int64_t>(items.size());
      if (i < 0) i += n;
      if (i < 0 || i >= n) return Value();
      return items[static_cast<size_t>(i)];
    }
    case NodeKind::kSlice:
      return slice(node, current);
    case NodeKind::kSubexpr:
    case NodeKind::kPipe: {
      // The right side always runs against the left's result, even when that is null.
      QUORUM_TRY(Value left, eval(node.a, current, d));
      return eval(node.b, left, d);
    }
    case NodeKind::kProjection:
    case NodeKind::kValueProjection:
    case NodeKind::kFilterProjection: {
      // node.a yields the base, node.b is applied to each element, and for filters node.c decides
      // whether the element is kept.
      QUORUM_TRY(Value base, eval(node.a, current, d));
      Array out;
      auto project = [&](const Value& element) -> Result<base::Unit> {
        if (node.kind == NodeKind::kFilterProjection) {
          QUORUM_TRY(Value keep, eval(node.c, element, d));
          if (!keep.truthy()) return base::Unit{};
        }
        QUORUM_TRY(Value r, eval(node.b, element, d));
        // Null results are dropped: projecting .a over [{"a":1},{}] gives [1].
        if (!r.is_null()) out.push_back(std::move(r));
        return base::Unit{};
      };
      if (node.kind == NodeKind::kValueProjection) {
        // A value projection needs an object, the others an array; any other base gives null
        // rather than an error.
        if (!base.is_object()) return Value();
        out.reserve(base.as_object().size());
        for (const Member& m : base.as_object()) QUORUM_CHECK(project(m.value));
      } else {
        if (!base.is_array()) return Value();
        out.reserve(base.as_array().size());
        for (const Value& element : base.as_array()) QUORUM_CHECK(project(element));
      }
      return checked(Value::array(std::move(out)), node.offset);
    }
    case NodeKind::kFlatten: {
      QUORUM_TRY(Value base, eval(node.a, current, d));
      if (!base.is_array()) return Value();
      // The total is counted first so the whole copy is charged before anything is copied:
      // [[1,2],3] gives total 3, charges 2 + 3 items and yields [1,2,3]. Only one level is
      // flattened.
      size_t total = 0;
      for (const Value& element : base.as_array())
        total += element.is_array() ? element.as_array().size() : 1;
      QUORUM_CHECK(charged(meter_.items(base.as_array().size() + total), node.offset));
      Array out;
      out.reserve(total);
      for (const Value& element : base.as_array()) {
        if (element.is_array()) {
          const Array& inner = element.as_array();
          out.insert(out.end(), inner.begin(), inner.end());
        } else {
          out.push_back(element);
        }
      }
      return checked(Value::array(std::move(out)), node.offset);
    }
    case NodeKind::kOr: {
      QUORUM_TRY(Value left, eval(node.a, current, d));
      // The operand itself is returned, not a boolean, and the right side is evaluated only when
      // needed.
      if (left.truthy()) return left;
      return eval(node.b, current, d);
    }
    case NodeKind::kAnd: {
      QUORUM_TRY(Value left, eval(node.a, current, d));
      if (!left.truthy()) return left;
      return eval(node.b, current, d);
    }
    case NodeKind::kNot: {
      QUORUM_TRY(Value v, eval(node.a, current, d));
      return Value::boolean(!v.truthy());
    }
    case NodeKind::kCompare: {
      QUORUM_TRY(Value left, eval(node.a, current, d));
      QUORUM_TRY(Value right, eval(node.b, current, d));
      auto op = static_cast<Comparator>(node.op);
      if (op == Comparator::kEq || op == Comparator::kNe) {
        // equal records the items and bytes it visited in work; the depth failure is reported
        // first, then the work is charged after the comparison.
        EqualityWork work;
        bool same = equal(left, right, work);
        if (work.too_deep) return base::err(too_deep(node.offset));
        QUORUM_CHECK(charged(meter_.items(work.items) && meter_.bytes(work.bytes), node.offset));
        return Value::boolean(same == (op == Comparator::kEq));
      }
      // Ordering is defined for numbers only; anything else gives null.
      if (!left.is_number() || !right.is_number()) return Value();
      // c is read by its sign, with 2 marking an unordered pair.
      int c = compare_numbers(left, right);
      if (c == 2) return Value::boolean(false);  // NaN is unordered
      switch (op) {
        case Comparator::kLt:
          return Value::boolean(c < 0);
        case Comparator::kLte:
          return Value::boolean(c <= 0);
        case Comparator::kGt:
          return Value::boolean(c > 0);
        default:
          return Value::boolean(c >= 0);
      }
    }
    case NodeKind::kMultiList: {
      // A null current value yields null without evaluating any child. Child node indices sit in
      // ast_.lists from node.a, node.b of them; null results are kept, unlike in projections.
      if (current.is_null()) return Value();
      Array out;
      out.reserve(node.b);
      for (uint32_t i = 0; i < node.b; ++i) {
        QUORUM_TRY(Value v, eval(ast_.lists[node.a + i], current, d));
        out.push_back(std::move(v));
      }
      return checked(Value::array(std::move(out)), node.offset);
    }
    case NodeKind::kMultiHash: {
      if (current.is_null()) return Value();
      Members out;
      out.reserve(node.b);
      for (uint32_t i = 0; i < node.b; ++i) {
        // Each key takes three list entries: key offset and length in the Ast's strings, then the
        // value's node index.
        const uint32_t* t = &ast_.lists[node.a + 3 * i];
        // Each evaluation copies its keys.
        QUORUM_CHECK(charged(meter_.bytes(t[1]), node.offset));
        QUORUM_TRY(Value v, eval(t[2], current, d));
        out.push_back(Member{std::string(ast_.string(t[0], t[1])), std::move(v)});
      }
      return checked(Value::object(std::move(out)), node.offset);
    }
    case NodeKind::kFunction:
      return call(node, current, d);
    case NodeKind::kExpref:
      // Only the node index is carried; CallContext::call evaluates it later against whatever
      // value the function supplies.
      return Value::expref(node.a);
  }
  return Value();
}

Result<Value> Interpreter::slice(const Node& node, const Value& current) {
  const int64_t* parts = &ast_.ints[node.a];
  // Bit 4 of op marks a written step. A zero step is refused before the input's type is tested, so
  // it fails even on non-arrays.
  int64_t step = (node.op & 4) ? parts[2] : 1;
  if (step == 0)
    return base::err(Error::runtime(ErrorCode::kInvalidValue, "Invalid slice", node.offset));
  if (!current.is_array()) return Value();
  const Array& items = current.as_array();
  SliceRange r = slice_range(static_cast<int64_t>(items.size()), parts, node.op, step);
  // The result size is charged before anything is copied; slice_range's clamping keeps every index
  // visited within the array.
  QUORUM_CHECK(charged(meter_.items(static_cast<uint64_t>(r.count)), node.offset));
  Array out;
  out.reserve(static_cast<size_t>(r.count));
  int64_t i = r.first;
  for (int64_t k = 0; k < r.count; ++k, i += step) out.push_back(items[static_cast<size_t>(i)]);
  return Value::array(std::move(out));
}

Result<Value> Interpreter::call(const Node& node, const Value& current, uint32_t depth) {
  // The name was not resolved when parsing; the message rereads it from the text at the node's
  // offset.
  if (node.a == kNoFunction) {
    return base::err(Error::runtime(
        ErrorCode::kUnknownFunction,
        "Call to undefined function " + std::string(name_at(ast_.text(), node.offset)),
        node.offset));
  }
  const Function& f = runtime_.function(node.a);
  // node.c holds the argument count and node.b the start of the argument node indices in
  // ast_.lists.
  const size_t argc = node.c;
  const size_t nparams = f.params.size();
  if (argc < nparams) {
    return base::err(Error::runtime(ErrorCode::kInvalidArity,
                                    "Not enough arguments: expected " + std::to_string(nparams) +
                                        ", found " + std::to_string(argc),
                                    node.offset));
  }
  if (argc > nparams && !f.variadic) {
    return base::err(Error::runtime(ErrorCode::kInvalidArity,
                                    "Too many arguments: expected " + std::to_string(nparams) +
                                        ", found " + std::to_string(argc),
                                    node.offset));
  }
  // Most calls take at most four arguments: keep them off the heap.
  std::array<Value, 4> small;
  std::vector<Value> large;
  Value* args = small.data();
  if (argc > small.size()) {
    large.resize(argc);
    args = large.data();
  }
  // All arguments are evaluated, left to right, before any type is checked; the first failure ends
  // the call.
  for (size_t i = 0; i < argc; ++i) {
    QUORUM_TRY(args[i], eval(ast_.lists[node.b + i], current, depth));
  }
  for (size_t i = 0; i < argc; ++i) {
    // Arguments beyond the declared parameters are checked against the last one: for a variadic
    // function with two parameters, argument 3 uses params[1].
    const ArgType& type = i < nparams ? f.params[i] : f.params.back();
    if (args[i].is_array() && type.checks_items()) {
      // A type that checks items looks at each element, so the array's length is charged before
      // accepts runs.
      QUORUM_CHECK(charged(meter_.items(args[i].as_array().size()), node.offset));
    }
    if (!type.accepts(args[i])) {
      return base::err(Error::runtime(ErrorCode::kInvalidType,
                                      "Argument " + std::to_string(i) + " expects type " +
                                          type.name() + ", given " +
                                          std::string(type_name(args[i])),
                                      node.offset));
    }
  }
  // The span points into local storage and stays valid only for the duration of impl.
  CallContext ctx(*this, node.offset, depth);
  return f.impl(ctx, std::span<const Value>(args, argc));
}

Result<Value> CallContext::call(const Value& ref, const Value& current) {
  // Only the interpreter makes exprefs, from nodes of this very tree; a
  // registered function could still hand back a value of its own making.
  if (!ref.is_expref() || ref.as_expref() >= interp_.ast_.nodes.size()) {
    return base::err(error(ErrorCode::kInvalidType, "Argument must be an expression reference"));
  }
  // The expref runs at the call's depth, so depth and stack bounds still hold through functions.
  return interp_.eval(ref.as_expref(), current, depth_);
}

Error CallContext::error(ErrorCode code, std::string reason) const {
  return Error::runtime(code, std::move(reason), offset_);
}

// These wrappers draw on the interpreter's own meter, so function work and node steps share one
// limit; errors carry the call's offset.
Result<base::Unit> CallContext::charge_items(uint64_t n) {
  return interp_.charged(interp_.meter_.items(n), offset_);
}

Result<base::Unit> CallContext::charge_bytes(uint64_t n) {
  return interp_.charged(interp_.meter_.bytes(n), offset_);
}

Result<base::Unit> CallContext::charge_searched(uint64_t n) {
  return interp_.charged(interp_.meter_.searched(n), offset_);
}

// Values a function builds face the same limits as those eval builds.
Result<Value> CallContext::make_array(Array items) const {
  return interp_.checked(Value::array(std::move(items)), offset_);
}

Result<Value> CallContext::make_object(Members members) const {
  return interp_.checked(Value::object(std::move(members)), offset_);
}

Result<Value> CallContext::make_string(std::string s) const {
  return interp_.checked(Value::string(std::move(s)), offset_);
}

}  // namespace jmespath
