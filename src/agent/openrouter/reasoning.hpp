// agent::openrouter::reasoning::Reasoning: the reasoning settings of an
// openrouter agent, with its two enumerations.
//
// Form: a map of the four fields below, each optional (missing or null is
// absent), or a list of exactly four values in declared order; written with
// the present fields in declared order.
//
// Canonical form (`prepare`, step of the agent's canonicalisation):
// max_tokens 0 and summary_verbosity "auto" are absent, `effort` is never
// changed; an absent `enabled` becomes true when anything else is set, and
// a record with nothing set at all is absent. A present `enabled` stays, even
// alone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "lib/record/record.hpp"
#include "src/agent/validation.hpp"

namespace agent::openrouter::reasoning {

// ORDER ReasoningEffort
enum class ReasoningEffort : uint8_t { kNone, kMinimal, kLow, kMedium, kHigh, kXhigh };
// ORDER ReasoningSummaryVerbosity
enum class ReasoningSummaryVerbosity : uint8_t { kAuto, kConcise, kDetailed };

}  // namespace agent::openrouter::reasoning

template <>
struct record::EnumNames<agent::openrouter::reasoning::ReasoningEffort> {
  // ORDER ReasoningEffort
  static constexpr std::array<std::string_view, 6> names = {"none",   "minimal", "low",
                                                            "medium", "high",    "xhigh"};
};
template <>
struct record::EnumNames<agent::openrouter::reasoning::ReasoningSummaryVerbosity> {
  // ORDER ReasoningSummaryVerbosity
  static constexpr std::array<std::string_view, 3> names = {"auto", "concise", "detailed"};
};

namespace agent::openrouter::reasoning {

struct Reasoning {
  std::optional<bool> enabled;
  std::optional<uint64_t> max_tokens;
  std::optional<ReasoningEffort> effort;
  std::optional<ReasoningSummaryVerbosity> summary_verbosity;

  static constexpr std::string_view record_name = "Reasoning";
  static constexpr auto fields =
      record::fields(record::field<&Reasoning::enabled>("enabled"),
                     record::field<&Reasoning::max_tokens>("max_tokens"),
                     record::field<&Reasoning::effort>("effort"),
                     record::field<&Reasoning::summary_verbosity>("summary_verbosity"));

  // The canonical form of a present value, in place, or absent when
  // nothing is set.
  static void prepare(std::optional<Reasoning>& reasoning);

  // In order: max_tokens above 2147483647; then, with enabled false, a
  // present max_tokens, effort or summary_verbosity.
  Validation validate() const;

  friend bool operator==(const Reasoning&, const Reasoning&) = default;
};

}  // namespace agent::openrouter::reasoning
