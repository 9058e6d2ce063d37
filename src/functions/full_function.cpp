#include "src/functions/full_function.hpp"

#include "lib/record/random.hpp"

namespace functions::full_function {

function::RemoteFunction FullRemoteFunction::to_remote_function() const {
  if (!is_alpha()) return std::get<function::RemoteFunction>(value).clone();
  return std::visit([](const auto& alpha) { return alpha.clone().transpile(); },
                    std::get<AlphaRemoteFunction>(value).value);
}

rng::BuildResult<AlphaRemoteFunction> AlphaRemoteFunction::random(rng::Unstructured& u) {
  return record::random_from_table<AlphaRemoteFunction>(u);
}
rng::BuildResult<FullRemoteFunction> FullRemoteFunction::random(rng::Unstructured& u) {
  return record::random_from_table<FullRemoteFunction>(u);
}

}  // namespace functions::full_function
