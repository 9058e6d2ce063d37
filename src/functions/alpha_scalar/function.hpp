// Alpha scalar functions: the stored scalar-function forms that function
// inventions produce, tagged by "type" (variants in this order):
//   "alpha.scalar.branch.function": Branch {description, input_schema, tasks}
//   "alpha.scalar.leaf.function":   Leaf   {description, input_schema, tasks}
// The input schema is always an object schema; the tasks are branch or leaf
// tasks (alpha_scalar/task.hpp). Every field is required; other keys are
// passed over. Inside buffered content a variant may be given as a list of
// its three values, and its tag as its position number; read directly from
// a Python argument the tag must be a str.
//
// transpile() gives the ordinary scalar remote function it stands for.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/rand/unstructured.hpp"
#include "lib/record/record.hpp"
#include "src/functions/alpha_scalar/task.hpp"
#include "src/functions/expression/input_schema.hpp"
#include "src/functions/function.hpp"

namespace functions::alpha_scalar::function {

// The fields of every alpha function form: its description, its input
// schema and its tasks; shared with alpha_vector/function.hpp.
template <class Self, class Schema, class Task>
struct AlphaFunctionBase {
  std::string description;
  Schema input_schema;
  std::vector<Task> tasks;

  static constexpr bool struct_variant = true;
  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&AlphaFunctionBase::description>("description"),
                     record::field<&AlphaFunctionBase::input_schema>("input_schema"),
                     record::field<&AlphaFunctionBase::tasks>("tasks"));
};

// The ordinary remote function of kind Out (scalar or vector) with an alpha
// form's description, the given schema and the form's tasks translated in
// order; consumes the form.
template <class Out, class Form>
Out transpile_form(Form&& form, expression::input_schema::InputSchema schema) {
  Out out;
  out.description = std::move(form.description);
  out.input_schema = std::move(schema);
  out.tasks.reserve(form.tasks.size());
  for (auto& t : form.tasks) out.tasks.push_back(std::move(t).transpile());
  return out;
}

struct RemoteFunction {
  using Schema = expression::input_schema::ObjectInputSchema;
  struct Branch : AlphaFunctionBase<Branch, Schema, task::BranchTaskExpression> {
    static constexpr std::string_view record_name = "RemoteFunction::Branch";
    static rng::BuildResult<Branch> random(rng::Unstructured& u);
  };
  struct Leaf : AlphaFunctionBase<Leaf, Schema, task::LeafTaskExpression> {
    static constexpr std::string_view record_name = "RemoteFunction::Leaf";
    static rng::BuildResult<Leaf> random(rng::Unstructured& u);
  };

  // ORDER AlphaFunctionKind: branch, then leaf.
  std::variant<Branch, Leaf> value;
  static constexpr bool random_guard = true;
  static constexpr auto union_form = record::tagged(
      "type", "RemoteFunction", "alpha.scalar.branch.function", "alpha.scalar.leaf.function");

  bool is_leaf() const { return value.index() == 1; }
  const std::string& description() const;
  const Schema& input_schema() const;

  // A deep copy (definitions are plain trees; this names the intent).
  RemoteFunction clone() const { return *this; }

  // The ordinary "scalar.function": the same description, the object schema
  // as an input schema, each task translated in order.
  functions::function::RemoteFunction transpile() &&;
};

}  // namespace functions::alpha_scalar::function
