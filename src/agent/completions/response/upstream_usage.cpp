#include "src/agent/completions/response/upstream_usage.hpp"

#include "src/agent/completions/response/usage.hpp"
#include "src/random_values.hpp"

namespace agent::completions::response::upstream_usage {

merge::Status UpstreamUsage::push(const UpstreamUsage& later) {
  return usage::push_usage_fields(*this, later);
}

rng::BuildResult<UpstreamUsage> UpstreamUsage::random(rng::Unstructured& u) {
  UpstreamUsage out;
  QUORUM_CHECK(usage::random_usage_fields(out, u));
  QUORUM_TRY(out.cost_multiplier, random_values::random_decimal(u));
  out.is_byok = u.boolean();
  return out;
}

}  // namespace agent::completions::response::upstream_usage
