/*
 * Merges the detail records of a usage: each token-count record walks a fixed table of its four
 * optional counts, and CostDetails sums its two decimals.
 */
#include "src/agent/completions/response/usage_details.hpp"

namespace agent::completions::response::usage_details {

namespace {

// Stops at the first count whose sum overflows, leaving the counts before it already merged; the
// array reference fixes the length at four.
template <class D>
merge::Status push_counts(D& into, const D& later,
                          std::optional<uint64_t> D::*const (&members)[4]) {
  for (auto member : members) {
    QUORUM_CHECK(merge::add_optional_count(into.*member, later.*member));
  }
  return merge::ok();
}

// Listed in declared order, which is the order in which counts are merged and an overflow is met.
constexpr std::optional<uint64_t> CompletionTokensDetails::*kCompletionCounts[4] = {
    &CompletionTokensDetails::accepted_prediction_tokens, &CompletionTokensDetails::audio_tokens,
    &CompletionTokensDetails::reasoning_tokens,
    &CompletionTokensDetails::rejected_prediction_tokens};
constexpr std::optional<uint64_t> PromptTokensDetails::*kPromptCounts[4] = {
    &PromptTokensDetails::audio_tokens, &PromptTokensDetails::cached_tokens,
    &PromptTokensDetails::cache_write_tokens, &PromptTokensDetails::video_tokens};

}  // namespace

merge::Status CompletionTokensDetails::push(const CompletionTokensDetails& later) {
  return push_counts(*this, later, kCompletionCounts);
}

merge::Status PromptTokensDetails::push(const PromptTokensDetails& later) {
  return push_counts(*this, later, kPromptCounts);
}

// An overflow in the first sum returns before the second decimal is touched.
merge::Status CostDetails::push(const CostDetails& later) {
  QUORUM_CHECK(merge::add_decimal(upstream_inference_cost, later.upstream_inference_cost));
  return merge::add_decimal(upstream_upstream_inference_cost,
                            later.upstream_upstream_inference_cost);
}

}  // namespace agent::completions::response::usage_details
