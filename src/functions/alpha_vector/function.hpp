// Alpha vector functions: the stored vector-function forms that function
// inventions produce, tagged by "type" (variants in this order):
//   "alpha.vector.branch.function": Branch {description, input_schema, tasks}
//   "alpha.vector.leaf.function":   Leaf   {description, input_schema, tasks}
// The input schema is the vector form {context?, items}; the tasks are
// branch or leaf tasks (alpha_vector/task.hpp). Read and written as the
// alpha scalar functions are (alpha_scalar/function.hpp).
//
// transpile() gives the ordinary vector remote function it stands for: the
// schema made plain, the tasks translated, and the item-count, split and
// merge specials as output length, input split and input merge.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "lib/rand/unstructured.hpp"
#include "lib/record/record.hpp"
#include "src/functions/alpha_scalar/function.hpp"
#include "src/functions/alpha_vector/expression/input_schema.hpp"
#include "src/functions/alpha_vector/task.hpp"
#include "src/functions/function.hpp"

namespace functions::alpha_vector::function {

using alpha_scalar::function::AlphaFunctionBase;

struct RemoteFunction {
  using Schema = expression::input_schema::VectorFunctionInputSchema;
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
      "type", "RemoteFunction", "alpha.vector.branch.function", "alpha.vector.leaf.function");

  bool is_leaf() const { return value.index() == 1; }
  const std::string& description() const;
  const Schema& input_schema() const;

  // A deep copy (definitions are plain trees; this names the intent).
  RemoteFunction clone() const { return *this; }

  functions::function::RemoteFunction transpile() &&;
};

}  // namespace functions::alpha_vector::function
