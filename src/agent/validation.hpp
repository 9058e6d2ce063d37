// The result of a definition's `validate`: success, or the message text of
// the first broken rule, which reaches Python unchanged.
#pragma once

#include <string>

#include "lib/base/result.hpp"

namespace agent {

using Validation = base::Result<base::Unit, std::string>;

inline Validation valid() { return base::Unit{}; }
inline Validation invalid(std::string message) { return base::err(std::move(message)); }

}  // namespace agent
