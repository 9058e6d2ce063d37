/*
 * The accessors read the fields both forms share through std::visit, so they answer alike for
 * branch and leaf. transpile() consumes the form, wraps its object schema as a general input
 * schema and hands both to transpile_form, giving a scalar function either way.
 */
#include "src/functions/alpha_scalar/function.hpp"

#include <utility>

#include "lib/record/random.hpp"

namespace functions::alpha_scalar::function {

const std::string& RemoteFunction::description() const {
  return std::visit([](const auto& f) -> const std::string& { return f.description; }, value);
}

const RemoteFunction::Schema& RemoteFunction::input_schema() const {
  return std::visit([](const auto& f) -> const Schema& { return f.input_schema; }, value);
}

functions::function::RemoteFunction RemoteFunction::transpile() && {
  return std::visit(
      [](auto&& form) {
        // The schema is moved out first because transpile_form takes it apart from the form it
        // consumes.
        expression::input_schema::InputSchema schema{std::move(form.input_schema)};
        return functions::function::RemoteFunction{
            transpile_form<functions::function::RemoteFunction::Scalar>(std::move(form),
                                                                        std::move(schema))};
      },
      std::move(value));
}

rng::BuildResult<RemoteFunction::Branch> RemoteFunction::Branch::random(rng::Unstructured& u) {
  return record::random_from_table<Branch>(u);
}
rng::BuildResult<RemoteFunction::Leaf> RemoteFunction::Leaf::random(rng::Unstructured& u) {
  return record::random_from_table<Leaf>(u);
}

}  // namespace functions::alpha_scalar::function
