/*
 * Gives the ordinary remote function for a stored definition: an ordinary one cloned, an alpha one
 * cloned then transpiled.
 */
#include "src/functions/full_function.hpp"

namespace functions::full_function {

function::RemoteFunction FullRemoteFunction::to_remote_function() const {
  if (!is_alpha()) return std::get<function::RemoteFunction>(value).clone();
  return std::visit([](const auto& alpha) { return alpha.clone().transpile(); },
                    std::get<AlphaRemoteFunction>(value).value);
}

}  // namespace functions::full_function
