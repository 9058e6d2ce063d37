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
      [](auto&& f) {
        functions::function::RemoteFunction::Vector out;
        out.description = std::move(f.description);
        out.input_schema =
            functions::expression::input_schema::InputSchema{std::move(f.input_schema).transpile()};
        out.tasks.reserve(f.tasks.size());
        for (auto& t : f.tasks) out.tasks.push_back(std::move(t).transpile());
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
rng::BuildResult<RemoteFunction> RemoteFunction::random(rng::Unstructured& u) {
  return record::random_from_table<RemoteFunction>(u);
}

}  // namespace functions::alpha_vector::function
