// agent::completions::response::upstream_usage::UpstreamUsage: the usage of
// one assistant message: the eight Usage fields, then cost_multiplier
// (decimal) and is_byok (boolean), all as in Usage, both new ones required.
//
// Read only from buffered content (assistant messages are read through their
// untagged union), from a map or from the list of the ten values. The
// all-zero value (value-initialised) stands in for an absent usage when a
// delta becomes a complete message.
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

namespace agent::completions::response::upstream_usage {

struct UpstreamUsage {
  uint64_t completion_tokens = 0;
  uint64_t prompt_tokens = 0;
  uint64_t total_tokens = 0;
  std::optional<usage_details::CompletionTokensDetails> completion_tokens_details;
  std::optional<usage_details::PromptTokensDetails> prompt_tokens_details;
  decimal::Decimal cost;
  std::optional<usage_details::CostDetails> cost_details;
  decimal::Decimal total_cost;
  decimal::Decimal cost_multiplier;
  bool is_byok = false;

  static constexpr std::string_view record_name = "UpstreamUsage";
  static constexpr auto fields = record::fields(
      record::field<&UpstreamUsage::completion_tokens>("completion_tokens"),
      record::field<&UpstreamUsage::prompt_tokens>("prompt_tokens"),
      record::field<&UpstreamUsage::total_tokens>("total_tokens"),
      record::field<&UpstreamUsage::completion_tokens_details>("completion_tokens_details"),
      record::field<&UpstreamUsage::prompt_tokens_details>("prompt_tokens_details"),
      record::field<&UpstreamUsage::cost>("cost"),
      record::field<&UpstreamUsage::cost_details>("cost_details"),
      record::field<&UpstreamUsage::total_cost>("total_cost"),
      record::field<&UpstreamUsage::cost_multiplier>("cost_multiplier"),
      record::field<&UpstreamUsage::is_byok>("is_byok"));

  // Sums the eight usage fields as Usage::push does; cost_multiplier and
  // is_byok keep this record's values.
  merge::Status push(const UpstreamUsage& later);

  friend bool operator==(const UpstreamUsage&, const UpstreamUsage&) = default;
};

}  // namespace agent::completions::response::upstream_usage
