#include "src/agent/completions/response/upstream_usage.hpp"

#include "lib/record/random.hpp"
#include "src/agent/completions/response/usage.hpp"
#include "src/random_values.hpp"

namespace agent::completions::response::upstream_usage {

merge::Status UpstreamUsage::push(const UpstreamUsage& later) {
  return usage::push_usage_fields(*this, later);
}

}  // namespace agent::completions::response::upstream_usage
