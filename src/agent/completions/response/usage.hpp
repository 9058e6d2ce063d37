// agent::completions::response::usage::Usage: the token and cost usage of a
// whole response, held by every response family's chunk (optional) and final
// record (required).
//
// Fields in declared order, the order of every written form: three counts,
// the two optional token detail records, cost, optional cost details,
// total cost. Nothing relates the numbers: total_tokens is never recomputed
// from the other counts, nor total_cost from cost.
//
// The all-zero usage (a value-initialised Usage) stands in for an absent
// usage when a chunk becomes its final record.
//
// A plain fixed-size value; copies are whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "lib/decimal/decimal.hpp"
#include "lib/record/record.hpp"
#include "src/agent/completions/response/merge.hpp"
#include "src/agent/completions/response/usage_details.hpp"

namespace agent::completions::response::usage {

struct Usage {
  uint64_t completion_tokens = 0;
  uint64_t prompt_tokens = 0;
  uint64_t total_tokens = 0;
  std::optional<usage_details::CompletionTokensDetails> completion_tokens_details;
  std::optional<usage_details::PromptTokensDetails> prompt_tokens_details;
  decimal::Decimal cost;
  std::optional<usage_details::CostDetails> cost_details;
  decimal::Decimal total_cost;

  static constexpr std::string_view record_name = "Usage";
  static constexpr bool random_guard = true;
  static constexpr auto fields = record::fields(
      record::field<&Usage::completion_tokens>("completion_tokens"),
      record::field<&Usage::prompt_tokens>("prompt_tokens"),
      record::field<&Usage::total_tokens>("total_tokens"),
      record::field<&Usage::completion_tokens_details>("completion_tokens_details"),
      record::field<&Usage::prompt_tokens_details>("prompt_tokens_details"),
      record::field<&Usage::cost>("cost"), record::field<&Usage::cost_details>("cost_details"),
      record::field<&Usage::total_cost>("total_cost"));

  // Adds a later usage into this one (see push_usage_fields). Fails with
  // kAdditionOverflow when a sum leaves its type's range; this usage is then
  // partly merged and is to be discarded.
  merge::Status push(const Usage& later);

  friend bool operator==(const Usage&, const Usage&) = default;
};

// The merge of the eight usage fields, shared by Usage and UpstreamUsage:
// counts and decimals summed, detail records merged by push_optional, in
// declared order.
template <class U>
merge::Status push_usage_fields(U& into, const U& later) {
  QUORUM_CHECK(merge::add_count(into.completion_tokens, later.completion_tokens));
  QUORUM_CHECK(merge::add_count(into.prompt_tokens, later.prompt_tokens));
  QUORUM_CHECK(merge::add_count(into.total_tokens, later.total_tokens));
  QUORUM_CHECK(usage_details::push_optional(into.completion_tokens_details,
                                            later.completion_tokens_details));
  QUORUM_CHECK(
      usage_details::push_optional(into.prompt_tokens_details, later.prompt_tokens_details));
  QUORUM_CHECK(merge::add_decimal(into.cost, later.cost));
  QUORUM_CHECK(usage_details::push_optional(into.cost_details, later.cost_details));
  return merge::add_decimal(into.total_cost, later.total_cost);
}

// An optional usage: absent here, a copy of the later one; both present, push.
merge::Status push_optional(std::optional<Usage>& into, const std::optional<Usage>& later);

}  // namespace agent::completions::response::usage
