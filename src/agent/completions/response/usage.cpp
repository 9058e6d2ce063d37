#include "src/agent/completions/response/usage.hpp"

#include "src/agent/completions/response/upstream_usage.hpp"
#include "src/random_values.hpp"

namespace agent::completions::response::usage {

template <class U>
rng::BuildResult<base::Unit> random_usage_fields(U& out, rng::Unstructured& u) {
  out.completion_tokens = u.u32();
  out.prompt_tokens = u.u32();
  out.total_tokens = u.u32();
  QUORUM_TRY(out.completion_tokens_details,
             u.optional(usage_details::CompletionTokensDetails::random));
  QUORUM_TRY(out.prompt_tokens_details, u.optional(usage_details::PromptTokensDetails::random));
  QUORUM_TRY(out.cost, random_values::random_decimal(u));
  QUORUM_TRY(out.cost_details, u.optional(usage_details::CostDetails::random));
  QUORUM_TRY(out.total_cost, random_values::random_decimal(u));
  return base::Unit{};
}

template rng::BuildResult<base::Unit> random_usage_fields(Usage&, rng::Unstructured&);
template rng::BuildResult<base::Unit> random_usage_fields(upstream_usage::UpstreamUsage&,
                                                          rng::Unstructured&);

merge::Status Usage::push(const Usage& later) { return push_usage_fields(*this, later); }

rng::BuildResult<Usage> Usage::random(rng::Unstructured& u) {
  return rng::with_recursion_guard<Usage>(u, [&]() -> rng::BuildResult<Usage> {
    Usage out;
    QUORUM_CHECK(random_usage_fields(out, u));
    return out;
  });
}

merge::Status push_optional(std::optional<Usage>& into, const std::optional<Usage>& later) {
  return usage_details::push_optional(into, later);
}

}  // namespace agent::completions::response::usage
