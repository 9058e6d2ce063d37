#include "src/agent/completions/response/upstream_usage.hpp"

#include "lib/record/random.hpp"
#include "src/agent/completions/response/usage.hpp"
#include "src/random_values.hpp"

namespace agent::completions::response::upstream_usage {

merge::Status UpstreamUsage::push(const UpstreamUsage& later) {
  return usage::push_usage_fields(*this, later);
}

rng::BuildResult<UpstreamUsage> UpstreamUsage::random(rng::Unstructured& u) {
  return record::random_from_table<UpstreamUsage>(u);
}

}  // namespace agent::completions::response::upstream_usage

template struct record::Traits<agent::completions::response::upstream_usage::UpstreamUsage>;
