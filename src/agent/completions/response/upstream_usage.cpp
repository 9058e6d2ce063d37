/*
 * Merges a later upstream usage into this one through the field merge it shares with Usage.
 */
#include "src/agent/completions/response/upstream_usage.hpp"

#include "src/agent/completions/response/usage.hpp"

namespace agent::completions::response::upstream_usage {

merge::Status UpstreamUsage::push(const UpstreamUsage& later) {
  return usage::push_usage_fields(*this, later);
}

}  // namespace agent::completions::response::upstream_usage
