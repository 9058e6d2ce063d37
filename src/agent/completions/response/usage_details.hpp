// The detail records of a usage: token counts by kind and the upstream costs.
//
// CompletionTokensDetails and PromptTokensDetails: four optional counts each
// (missing or null: absent; absent counts are left out when written). A
// detail record whose counts are all absent is still present, written {}.
// CostDetails: two required decimals, always written.
//
// Plain fixed-size values; copies are whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "lib/decimal/decimal.hpp"
#include "lib/record/record.hpp"
#include "src/agent/completions/response/merge.hpp"
#include "src/decimal_readers.hpp"

namespace agent::completions::response::usage_details {

struct CompletionTokensDetails {
  std::optional<uint64_t> accepted_prediction_tokens;
  std::optional<uint64_t> audio_tokens;
  std::optional<uint64_t> reasoning_tokens;
  std::optional<uint64_t> rejected_prediction_tokens;

  static constexpr std::string_view record_name = "CompletionTokensDetails";
  static constexpr auto fields =
      record::fields(record::field<&CompletionTokensDetails::accepted_prediction_tokens>(
                         "accepted_prediction_tokens"),
                     record::field<&CompletionTokensDetails::audio_tokens>("audio_tokens"),
                     record::field<&CompletionTokensDetails::reasoning_tokens>("reasoning_tokens"),
                     record::field<&CompletionTokensDetails::rejected_prediction_tokens>(
                         "rejected_prediction_tokens"));

  // Each count: both present, the sum; only the later, the later value.
  merge::Status push(const CompletionTokensDetails& later);

  friend bool operator==(const CompletionTokensDetails&, const CompletionTokensDetails&) = default;
};

struct PromptTokensDetails {
  std::optional<uint64_t> audio_tokens;
  std::optional<uint64_t> cached_tokens;
  std::optional<uint64_t> cache_write_tokens;
  std::optional<uint64_t> video_tokens;

  static constexpr std::string_view record_name = "PromptTokensDetails";
  static constexpr auto fields =
      record::fields(record::field<&PromptTokensDetails::audio_tokens>("audio_tokens"),
                     record::field<&PromptTokensDetails::cached_tokens>("cached_tokens"),
                     record::field<&PromptTokensDetails::cache_write_tokens>("cache_write_tokens"),
                     record::field<&PromptTokensDetails::video_tokens>("video_tokens"));

  merge::Status push(const PromptTokensDetails& later);

  friend bool operator==(const PromptTokensDetails&, const PromptTokensDetails&) = default;
};

struct CostDetails {
  decimal::Decimal upstream_inference_cost;
  decimal::Decimal upstream_upstream_inference_cost;

  static constexpr std::string_view record_name = "CostDetails";
  static constexpr auto fields = record::fields(
      record::field<&CostDetails::upstream_inference_cost>("upstream_inference_cost"),
      record::field<&CostDetails::upstream_upstream_inference_cost>(
          "upstream_upstream_inference_cost"));

  // Both decimals summed.
  merge::Status push(const CostDetails& later);

  friend bool operator==(const CostDetails&, const CostDetails&) = default;
};

// Merges an optional detail record: absent here, a copy of the later one;
// both present, the record's own push; absent later, unchanged.
template <class D>
merge::Status push_optional(std::optional<D>& into, const std::optional<D>& later) {
  if (!later) return merge::ok();
  if (!into) {
    into = later;
    return merge::ok();
  }
  return into->push(*later);
}

}  // namespace agent::completions::response::usage_details
