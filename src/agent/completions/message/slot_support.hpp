// The slot helpers under their earlier module path
// (src/functions/expression/slot_support.hpp).
#pragma once

#include "src/functions/expression/slot_support.hpp"

namespace agent::completions::message {
namespace slot_support = functions::expression::slot_support;
}  // namespace agent::completions::message
