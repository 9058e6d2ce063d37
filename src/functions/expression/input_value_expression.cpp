#include "src/functions/expression/input_value_expression.hpp"

#include "lib/base/native_stack.hpp"
#include "lib/starlark/bigint.hpp"
#include "lib/starlark/value_ops.hpp"
#include "src/agent/completions/message/rich_content/rich_content_starlark.hpp"
#include "src/functions/expression/context_cache.hpp"
#include "src/functions/expression/expression_random.hpp"
#include "src/random_values.hpp"

namespace functions::expression::input_value {
namespace {

// A program's value as the plain value its literal tree compiles into: a
// Starlark value holds no expressions, so it is converted straight into an
// InputValue, with the texts of the conversion into InputValueExpression.
struct ProgramValue {
  InputValue value;
};

}  // namespace
}  // namespace functions::expression::input_value

namespace functions::expression::starlark {
// A program's value as a ProgramValue; the dicts and lists of the context's
// Starlark input that `cache` (when not null) finds are copied from the
// input values they came from.
error::Result<input_value::ProgramValue> program_value(::starlark::Value v,
                                                       const context_cache::ContextCache* cache);
}  // namespace functions::expression::starlark

namespace functions::expression::input_value {
namespace {

using error::ExpressionError;

bool is_program(const InputValueExpression::Slot& slot) {
  return slot.is_expression() &&
         std::get<0>(slot.value).kind() == expression::Expression::kStarlark;
}

bool is_jmespath(const InputValueExpression::Slot& slot) {
  return slot.is_expression() &&
         std::get<0>(slot.value).kind() == expression::Expression::kJmespath;
}

// Whether a JMESPath result holds a map that could read as an expression
// (one entry, keyed by an expression kind). One that holds none reads into
// an expression tree of literals only, which compiles into exactly the
// value the result reads as directly.
bool holds_expression(const jmespath::Value& v) {
  if (v.is_array()) {
    for (const jmespath::Value& item : v.as_array()) {
      if (holds_expression(item)) return true;
    }
    return false;
  }
  if (!v.is_object()) return false;
  const jmespath::Members& members = v.as_object();
  if (members.size() == 1) {
    for (std::string_view kind : expression::Expression::union_form.names) {
      if (members[0].key == kind) return true;
    }
  }
  for (const jmespath::Member& m : members) {
    if (holds_expression(m.value)) return true;
  }
  return false;
}

// Runs the program of a slot that is_program.
error::Result<expression::OneOrMany<ProgramValue>> run_program(
    const InputValueExpression::Slot& slot, const params::Params& params) {
  const std::string& text =
      std::get<expression::Expression::kStarlark>(std::get<0>(slot.value).value);
  return expression::remembered<expression::OneOrMany<ProgramValue>>(
      params, expression::Expression::kStarlark, text, [&] {
        return starlark::with_eval_result<ProgramValue>(text, params, [&](::starlark::Value v) {
          return starlark::program_value(v, params.cache);
        });
      });
}

// What the search of a slot that is_jmespath yields: its values read
// straight into input values when the result holds no expression, else the
// expression trees the caller compiles as results.
struct SearchedValues {
  std::optional<expression::OneOrMany<InputValue>> direct;
  std::optional<expression::OneOrMany<InputValueExpression>> trees;
};

error::Result<SearchedValues> search_slot(const InputValueExpression::Slot& slot,
                                          const params::Params& params) {
  const std::string& text =
      std::get<expression::Expression::kJmespath>(std::get<0>(slot.value).value);
  return expression::remembered<SearchedValues>(
      params, expression::Expression::kJmespath, text, [&]() -> error::Result<SearchedValues> {
        auto found = expression::search_jmespath(text, params);
        if (!found.ok()) return base::err(std::move(found).error());
        SearchedValues out;
        if (!holds_expression(found.value())) {
          QUORUM_TRY(out.direct, expression::read_one_or_many<InputValue>(found.value()));
        } else {
          QUORUM_TRY(out.trees, expression::read_one_or_many<InputValueExpression>(found.value()));
        }
        return out;
      });
}

template <class T>
error::Result<T> one_of(expression::OneOrMany<T>&& values) {
  return expression::one_value<T>(std::move(values));
}
using RichContentPart = agent::completions::message::rich_content::RichContentPart;

// Expressions inside results are evaluated in turn; a result that keeps
// bringing back expressions would otherwise nest without end, and results
// holding several expressions that each bring back several more would grow
// exponentially within that depth. So the nesting depth is bounded, and the
// work those inner expressions cause (each evaluation, and each value its
// result gives) is charged against one budget per compilation.
constexpr int kMaxResultNesting = 32;
constexpr uint64_t kResultWorkBudget = uint64_t{1} << 22;
constexpr uint64_t kResultEvaluationCost = 1024;

struct Walk {
  const params::Params& params;
  uint64_t work = 0;

  // Charges `units` of work done for results.
  error::Result<base::Unit> charge(uint64_t units) {
    work += units;
    if (work > kResultWorkBudget) {
      return base::err(ExpressionError::result_read(
          "expressions inside results need more than " +
          std::to_string(kResultWorkBudget / kResultEvaluationCost) + " evaluations or " +
          std::to_string(kResultWorkBudget) + " values"));
    }
    return base::Unit{};
  }
};

// Whether `v` nests at most `room` levels of objects and arrays.
bool fits(const InputValue& v, uint32_t room) {
  if (v.kind() == InputValue::Kind::kObject) {
    if (room == 0) return false;
    for (const auto& entry : std::get<InputValue::Object>(v.value).entries) {
      if (!fits(entry.second, room - 1)) return false;
    }
  } else if (v.kind() == InputValue::Kind::kArray) {
    if (room == 0) return false;
    for (const InputValue& item : std::get<InputValue::Array>(v.value)) {
      if (!fits(item, room - 1)) return false;
    }
  }
  return true;
}

// An expression's value placed below `depth` levels of the tree compiled:
// the whole stays within the depth a result is read to.
error::Result<base::Unit> placed(const InputValue& v, uint32_t depth) {
  if (depth >= expression::kMaxResultDepth || !fits(v, expression::kMaxResultDepth - depth)) {
    return base::err(expression::result_too_deep());
  }
  return base::Unit{};
}

// `depth` counts the objects and arrays above `e` in the value compiled,
// through the results it takes in, so that results holding expressions
// cannot nest the value deeper than one result may be.
error::Result<InputValue> compile_node(InputValueExpression&& e, Walk& walk, int nesting,
                                       uint32_t depth);

// Compiles what an expression slot's evaluation gave.
error::Result<InputValue> compile_result(InputValueExpression&& e, Walk& walk, int nesting,
                                         uint32_t depth) {
  if (nesting >= kMaxResultNesting) {
    return base::err(ExpressionError::result_read("expression results nested deeper than " +
                                                  std::to_string(kMaxResultNesting) + " levels"));
  }
  return compile_node(std::move(e), walk, nesting + 1, depth);
}

error::Result<InputValue> compile_node(InputValueExpression&& e, Walk& walk, int nesting,
                                       uint32_t depth) {
  using Kind = InputValue::Kind;
  if ((e.kind() == Kind::kObject || e.kind() == Kind::kArray) &&
      (depth >= expression::kMaxResultDepth ||
       !base::NativeStack::has_room(base::NativeStack::floor()))) {
    return base::err(expression::result_too_deep());
  }
  const uint32_t below = depth + 1;
  const params::Params& params = walk.params;
  // Evaluations found inside results are charged, and so are the values
  // their results give (those of the definition's own expressions are not).
  const bool in_result = nesting > 0;
  if (nesting > 1) {
    if (auto st = walk.charge(1); !st.ok()) return base::err(std::move(st).error());
  }
  switch (e.kind()) {
    case Kind::kObject: {
      InputValue::Object out;
      auto& entries = std::get<InputValueExpression::Object>(e.value).entries;
      out.entries.reserve(entries.size());
      for (auto& [key, slot] : entries) {
        // Outside results, a program's value needs no compiling (nor
        // charging): it is the entry's value; and so is a search result
        // that holds no expression.
        if (!in_result && is_program(slot)) {
          auto value = expression::one_value<ProgramValue>(run_program(slot, params));
          if (!value.ok()) return base::err(std::move(value).error());
          QUORUM_CHECK(placed(value.value().value, below));
          out.entries.emplace_back(std::move(key), std::move(value).value().value);
          continue;
        }
        if (!in_result && is_jmespath(slot)) {
          QUORUM_TRY(SearchedValues values, search_slot(slot, params));
          if (values.direct) {
            QUORUM_TRY(InputValue value, one_of(std::move(*values.direct)));
            QUORUM_CHECK(placed(value, below));
            out.entries.emplace_back(std::move(key), std::move(value));
            continue;
          }
          QUORUM_TRY(InputValueExpression tree, one_of(std::move(*values.trees)));
          QUORUM_TRY(InputValue value, compile_result(std::move(tree), walk, nesting, below));
          out.entries.emplace_back(std::move(key), std::move(value));
          continue;
        }
        const bool evaluated = slot.is_expression();
        if (evaluated && in_result) {
          if (auto st = walk.charge(kResultEvaluationCost); !st.ok()) {
            return base::err(std::move(st).error());
          }
        }
        auto value = expression::compile_one<InputValueExpression>(std::move(slot), params);
        if (!value.ok()) return base::err(std::move(value).error());
        auto compiled = evaluated ? compile_result(std::move(value).value(), walk, nesting, below)
                                  : compile_node(std::move(value).value(), walk, nesting, below);
        if (!compiled.ok()) return compiled;
        out.entries.emplace_back(std::move(key), std::move(compiled).value());
      }
      return InputValue{std::move(out)};
    }
    case Kind::kArray: {
      InputValue::Array out;
      auto& items = std::get<InputValueExpression::Array>(e.value);
      out.reserve(items.size());
      for (auto& slot : items) {
        if (!slot.is_expression()) {
          auto compiled = compile_node(std::move(std::get<1>(slot.value)), walk, nesting, below);
          if (!compiled.ok()) return compiled;
          out.push_back(std::move(compiled).value());
          continue;
        }
        if (!in_result && is_program(slot)) {
          auto values = run_program(slot, params);
          if (!values.ok()) return base::err(std::move(values).error());
          if (values.value().is_one()) {
            QUORUM_CHECK(placed(values.value().one().value, below));
            out.push_back(std::move(values.value().one().value));
          } else {
            for (ProgramValue& v : values.value().many()) {
              QUORUM_CHECK(placed(v.value, below));
              out.push_back(std::move(v.value));
            }
          }
          continue;
        }
        if (!in_result && is_jmespath(slot)) {
          QUORUM_TRY(SearchedValues values, search_slot(slot, params));
          if (values.direct) {
            const size_t first = out.size();
            std::move(*values.direct).append_to(out);
            for (size_t i = first; i < out.size(); ++i) QUORUM_CHECK(placed(out[i], below));
            continue;
          }
          std::vector<InputValueExpression> produced;
          std::move(*values.trees).append_to(produced);
          for (auto& v : produced) {
            QUORUM_TRY(InputValue value, compile_result(std::move(v), walk, nesting, below));
            out.push_back(std::move(value));
          }
          continue;
        }
        if (in_result) {
          if (auto st = walk.charge(kResultEvaluationCost); !st.ok()) {
            return base::err(std::move(st).error());
          }
        }
        auto values =
            expression::compile_one_or_many<InputValueExpression>(std::get<0>(slot.value), params);
        if (!values.ok()) return base::err(std::move(values).error());
        std::vector<InputValueExpression> produced;
        std::move(values.value()).append_to(produced);
        for (auto& v : produced) {
          auto compiled = compile_result(std::move(v), walk, nesting, below);
          if (!compiled.ok()) return compiled;
          out.push_back(std::move(compiled).value());
        }
      }
      return InputValue{std::move(out)};
    }
    case Kind::kRichContentPart:
      return InputValue{std::move(std::get<record::Box<RichContentPart>>(e.value))};
    case Kind::kString:
      return InputValue{std::move(std::get<std::string>(e.value))};
    case Kind::kInteger:
      return InputValue{std::get<int64_t>(e.value)};
    case Kind::kNumber:
      return InputValue{std::get<double>(e.value)};
    case Kind::kBoolean:
      return InputValue{std::get<bool>(e.value)};
  }
  QUORUM_FAULT("unknown input value kind");
}

const InputValue* entry(const InputValue& v, std::string_view key) {
  if (v.kind() != InputValue::Kind::kObject) return nullptr;
  return std::get<InputValue::Object>(v.value).find(key);
}

const InputValue::Array* as_array(const InputValue* v) {
  if (!v || v->kind() != InputValue::Kind::kArray) return nullptr;
  return &std::get<InputValue::Array>(v->value);
}

}  // namespace

InputValueExpression InputValueExpression::literal(const InputValue& v) {
  using Kind = InputValue::Kind;
  switch (v.kind()) {
    case Kind::kObject: {
      Object out;
      const auto& entries = std::get<InputValue::Object>(v.value).entries;
      out.entries.reserve(entries.size());
      for (const auto& [key, item] : entries) {
        out.entries.emplace_back(key, Slot::literal(literal(item)));
      }
      return InputValueExpression{std::move(out)};
    }
    case Kind::kArray: {
      Array out;
      const auto& items = std::get<InputValue::Array>(v.value);
      out.reserve(items.size());
      for (const auto& item : items) out.push_back(Slot::literal(literal(item)));
      return InputValueExpression{std::move(out)};
    }
    case Kind::kRichContentPart:
      return InputValueExpression{std::get<record::Box<RichContentPart>>(v.value)};
    case Kind::kString:
      return InputValueExpression{std::get<std::string>(v.value)};
    case Kind::kInteger:
      return InputValueExpression{std::get<int64_t>(v.value)};
    case Kind::kNumber:
      return InputValueExpression{std::get<double>(v.value)};
    case Kind::kBoolean:
      return InputValueExpression{std::get<bool>(v.value)};
  }
  QUORUM_FAULT("unknown input value kind");
}

error::Result<InputValue> InputValueExpression::compile(const params::Params& params) && {
  Walk walk{params};
  return compile_node(std::move(*this), walk, 0, 0);
}

error::Result<InputValue> InputValueExpression::compile_slot(Slot slot,
                                                             const params::Params& params) {
  if (is_program(slot)) {
    auto value = expression::one_value<ProgramValue>(run_program(slot, params));
    if (!value.ok()) return base::err(std::move(value).error());
    return std::move(value).value().value;
  }
  if (is_jmespath(slot)) {
    QUORUM_TRY(SearchedValues values, search_slot(slot, params));
    if (values.direct) return one_of(std::move(*values.direct));
    QUORUM_TRY(InputValueExpression tree, one_of(std::move(*values.trees)));
    return std::move(tree).compile(params);
  }
  auto tree = expression::compile_one(std::move(slot), params);
  if (!tree.ok()) return base::err(std::move(tree).error());
  return std::move(tree).value().compile(params);
}

rng::BuildResult<InputValueExpression> InputValueExpression::random(rng::Unstructured& u) {
  // Drawn as a random input value, with every entry and item a random slot.
  if (u.boolean()) {
    if (u.boolean()) {
      Object object;
      while (u.boolean()) {
        std::string key = u.string();
        auto item = expression::random_slot<InputValueExpression>(u, &random);
        if (!item.ok()) return base::err(item.error());
        object.set(std::move(key), std::move(item).value());
      }
      return InputValueExpression{std::move(object)};
    }
    Array array;
    while (u.boolean()) {
      auto item = expression::random_slot<InputValueExpression>(u, &random);
      if (!item.ok()) return base::err(item.error());
      array.push_back(std::move(item).value());
    }
    return InputValueExpression{std::move(array)};
  }
  switch (u.choose(5)) {
    case 0: {
      auto part = record::draw<RichContentPart>(u);
      if (!part.ok()) return base::err(part.error());
      return InputValueExpression{std::move(part).value()};
    }
    case 1:
      return InputValueExpression{u.string()};
    case 2:
      return InputValueExpression{static_cast<int64_t>(u.u32())};
    case 3:
      return InputValueExpression{static_cast<double>(u.f32())};
    default:
      return InputValueExpression{u.boolean()};
  }
}

std::optional<InputValue> context_merge(const InputValue& input) {
  if (input.kind() != InputValue::Kind::kArray) return std::nullopt;
  const auto& elements = std::get<InputValue::Array>(input.value);
  InputValue::Array items;
  std::optional<InputValue> context;
  for (size_t i = 0; i < elements.size(); ++i) {
    const InputValue& element = elements[i];
    if (element.kind() != InputValue::Kind::kObject) return std::nullopt;
    if (const auto* more = as_array(entry(element, "items"))) {
      items.insert(items.end(), more->begin(), more->end());
    }
    if (i == 0) {
      if (const InputValue* c = entry(element, "context")) context = *c;
    }
  }
  InputValue::Object merged;
  merged.entries.emplace_back("items", InputValue{std::move(items)});
  if (context) merged.entries.emplace_back("context", std::move(*context));
  return InputValue{std::move(merged)};
}

std::optional<std::vector<InputValue>> context_split(const InputValue& input) {
  const auto* items = as_array(entry(input, "items"));
  if (!items) return std::nullopt;
  const InputValue* context = entry(input, "context");
  std::vector<InputValue> out;
  out.reserve(items->size());
  for (const InputValue& item : *items) {
    InputValue::Object part;
    part.entries.emplace_back("items", InputValue{InputValue::Array{item}});
    if (context) part.entries.emplace_back("context", *context);
    out.push_back(InputValue{std::move(part)});
  }
  return out;
}

}  // namespace functions::expression::input_value

namespace functions::expression::expression {

using input_value::InputValue;
using input_value::InputValueExpression;

error::Result<InputValue> FromSpecial<InputValue>::from_special(special::Special s,
                                                                const Params& params) {
  if (s == special::Special::kInput) return *params.input;
  if (s == special::Special::kInputItemsOptionalContextMerge) {
    if (auto merged = input_value::context_merge(*params.input)) return std::move(*merged);
  }
  return base::err(ExpressionError::unsupported_special());
}

error::Result<std::vector<InputValue>> FromSpecial<std::vector<InputValue>>::from_special(
    special::Special s, const Params& params) {
  if (s == special::Special::kInputItemsOptionalContextSplit) {
    if (auto split = input_value::context_split(*params.input)) return std::move(*split);
  }
  return base::err(ExpressionError::unsupported_special());
}

error::Result<InputValueExpression> FromSpecial<InputValueExpression>::from_special(
    special::Special s, const Params& params) {
  auto v = FromSpecial<InputValue>::from_special(s, params);
  if (!v.ok()) return base::err(std::move(v).error());
  return InputValueExpression::literal(v.value());
}

}  // namespace functions::expression::expression

namespace functions::expression::starlark {
namespace {

using input_value::InputValue;
using input_value::InputValueExpression;
using RichContentPart = agent::completions::message::rich_content::RichContentPart;

// The shared walk of both conversions: `Node` is InputValue or
// InputValueExpression, `prefix` starts every failure text. Each value is
// converted into its place in the tree, so nodes are never moved.
template <class Node>
struct InputFromStarlark {
  std::string_view prefix;
  // Where the values of the Starlark input come from, when known.
  const context_cache::ContextCache* inputs = nullptr;

  error::Result<base::Unit> fail(std::string_view what) const {
    return base::err(error::ExpressionError::starlark_conversion(std::string(prefix) + ": " +
                                                                 std::string(what)));
  }

  // A new item of an array or object: the node itself or a literal slot.
  static auto item() {
    if constexpr (std::is_same_v<Node, InputValue>) {
      return Node{false};
    } else {
      return InputValueExpression::Slot::literal(Node{false});
    }
  }
  static Node& node_of(Node& n) { return n; }
  static Node& node_of(InputValueExpression::Slot& slot) { return std::get<1>(slot.value); }

  // A dict shaped like a content part is read as one; its failure is dropped.
  static bool as_part(::starlark::Value v, Node& out) {
    bool is_part = false;
    ::starlark::dict_for_each(v.as_dict(), [&](const auto& e) {
      if (e.key.is_string() && e.key.str() == "type" && e.value.is_string()) {
        for (std::string_view tag : RichContentPart::union_form.names) {
          if (e.value.str() == tag) is_part = true;
        }
      }
    });
    if (!is_part) return false;
    auto part = from_starlark<RichContentPart>(v);
    if (!part.ok()) return false;
    out.value.template emplace<record::Box<RichContentPart>>(std::move(part).value());
    return true;
  }

  // A dict or list of the input is copied from the value it came from,
  // which is what converting it would give, when no item of it would pass
  // the depth limit.
  bool copied_from_input(::starlark::Value v, int depth, Node& out) const {
    if constexpr (std::is_same_v<Node, InputValue>) {
      if (!inputs) return false;
      const InputValue* source = inputs->starlark_input_source(v, kMaxConversionDepth - depth);
      if (!source) return false;
      out = *source;
      return true;
    }
    return false;
  }

  error::Result<base::Unit> convert(::starlark::Value v, int depth, Node& out) const {
    if (depth > kMaxConversionDepth || !base::NativeStack::has_room(base::NativeStack::floor())) {
      return fail("value nested too deeply");
    }
    if (v.is_none()) return fail("expected value");
    if ((v.is_list() || v.is_dict()) && copied_from_input(v, depth, out)) return base::Unit{};
    if (v.is_bool()) {
      out.value.template emplace<bool>(v.as_bool());
    } else if (v.is_small_int()) {
      out.value.template emplace<int64_t>(v.as_small_int());
    } else if (v.is_big_int()) {
      out.value.template emplace<double>(::starlark::int_to_double(v));
    } else if (v.is_float()) {
      out.value.template emplace<double>(v.as_float());
    } else if (v.is_string()) {
      out.value.template emplace<std::string>(v.str());
    } else if (v.is_list()) {
      const ::starlark::Value* items = nullptr;
      uint32_t size = 0;
      list_items(v, items, size);
      auto& array = out.value.template emplace<typename Node::Array>();
      array.reserve(size);
      for (uint32_t i = 0; i < size; ++i) {
        QUORUM_CHECK(convert(items[i], depth + 1, node_of(array.emplace_back(item()))));
      }
    } else if (v.is_dict()) {
      if (as_part(v, out)) return base::Unit{};
      auto& object = out.value.template emplace<typename Node::Object>();
      object.entries.reserve(v.as_dict()->count);
      std::optional<error::Result<base::Unit>> failure;
      ::starlark::dict_for_each(v.as_dict(), [&](const auto& e) {
        if (failure) return;
        if (!e.key.is_string()) {
          failure = fail("expected string key");
          return;
        }
        auto& entry = object.entries.emplace_back(std::string(e.key.str()), item());
        if (auto st = convert(e.value, depth + 1, node_of(entry.second)); !st.ok()) {
          failure = std::move(st);
        }
      });
      if (failure) return std::move(*failure);
    } else {
      return fail("unsupported type: " + std::string(::starlark::type_name(v)));
    }
    return base::Unit{};
  }

  error::Result<Node> convert(::starlark::Value v) const {
    Node out{false};
    QUORUM_CHECK(convert(v, 0, out));
    return out;
  }

  // As deep as a JMESPath result is read.
  static constexpr int kMaxConversionDepth = expression::kMaxResultDepth;
};

}  // namespace

error::Result<InputValue> FromStarlark<InputValue>::convert(::starlark::Value v) {
  return InputFromStarlark<InputValue>{"Input"}.convert(v);
}

error::Result<InputValueExpression> FromStarlark<InputValueExpression>::convert(
    ::starlark::Value v) {
  return InputFromStarlark<InputValueExpression>{"InputValueExpression"}.convert(v);
}

error::Result<input_value::ProgramValue> program_value(::starlark::Value v,
                                                       const context_cache::ContextCache* cache) {
  auto value = InputFromStarlark<InputValue>{"InputValueExpression", cache}.convert(v);
  if (!value.ok()) return base::err(std::move(value).error());
  return input_value::ProgramValue{std::move(value).value()};
}

}  // namespace functions::expression::starlark
