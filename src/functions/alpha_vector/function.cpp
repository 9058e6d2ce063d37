/*
 * Provides accessors and translation for the alpha vector function forms. description and
 * input_schema read the same field from whichever alternative is held. transpile moves either form
 * through the shared scalar translation with its schema made plain, then attaches three item
 * specials, so branch and leaf both yield an ordinary vector remote function. The random builders
 * defer to the record table.
 */
#include "src/functions/alpha_vector/function.hpp"

#include <utility>

#include "lib/record/random.hpp"
#include "src/functions/expression/special.hpp"

namespace functions::alpha_vector::function {

const std::string& RemoteFunction::description() const {
  return std::visit([](const auto& f) -> const std::string& { return f.description; }, value);
}

const RemoteFunction::Schema& RemoteFunction::input_schema() const {
  return std::visit([](const auto& f) -> const Schema& { return f.input_schema; }, value);
}

functions::function::RemoteFunction RemoteFunction::transpile() && {
  using functions::expression::expression::Expression;
  using functions::expression::special::Special;
  return std::visit(
      [](auto&& form) {
        functions::expression::input_schema::InputSchema schema{
            std::move(form.input_schema).transpile()};
        auto out =
            alpha_scalar::function::transpile_form<functions::function::RemoteFunction::Vector>(
                std::move(form), std::move(schema));
        // These are the same three specials the vector placeholder task uses, so a translated
        // function and a placeholder agree on length, split and merge.
        out.output_length = Expression::special(Special::kInputItemsOutputLength);
        out.input_split = Expression::special(Special::kInputItemsOptionalContextSplit);
        out.input_merge = Expression::special(Special::kInputItemsOptionalContextMerge);
        return functions::function::RemoteFunction{std::move(out)};
      },
      std::move(value));
}

rng::BuildResult<RemoteFunction::Branch> RemoteFunction::Branch::random(rng::Unstructured& u) {
  return record::random_from_table<Branch>(u);
}
rng::BuildResult<RemoteFunction::Leaf> RemoteFunction::Leaf::random(rng::Unstructured& u) {
  return record::random_from_table<Leaf>(u);
}

}  // namespace functions::alpha_vector::function
