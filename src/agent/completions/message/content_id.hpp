// The content identifiers under their earlier module path (src/content_id.hpp).
#pragma once

#include "src/content_id.hpp"

namespace agent::completions::message {
namespace content_id = ::content_id;
}  // namespace agent::completions::message
