// vector::completions::response::vote::Vote: one agent's vote on the
// candidate responses of a vector completion.
//
// Fields in declared order: agent, swarm_index, flat_swarm_index, prompt_id,
// responses_ids (texts), vote (decimals), weight (decimal), then retry? and
// from_cache? (booleans, absent when missing or null, left out when absent).
// Nothing relates the fields: the library carries a vote as it was read.
//
// A plain value owning its texts and lists; copies are deep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/decimal/decimal.hpp"
#include "lib/rand/unstructured.hpp"
#include "lib/record/record.hpp"
#include "src/decimal_readers.hpp"

namespace vector::completions::response::vote {

struct Vote {
  std::string agent;
  uint64_t swarm_index = 0;
  uint64_t flat_swarm_index = 0;
  std::string prompt_id;
  std::vector<std::string> responses_ids;
  std::vector<decimal::Decimal> vote;
  decimal::Decimal weight;
  std::optional<bool> retry;
  std::optional<bool> from_cache;

  static constexpr std::string_view record_name = "Vote";
  static constexpr auto fields = record::fields(
      record::field<&Vote::agent>("agent"), record::field<&Vote::swarm_index>("swarm_index"),
      record::field<&Vote::flat_swarm_index>("flat_swarm_index"),
      record::field<&Vote::prompt_id>("prompt_id"),
      record::field<&Vote::responses_ids>("responses_ids"), record::field<&Vote::vote>("vote"),
      record::field<&Vote::weight>("weight"), record::field<&Vote::retry>("retry"),
      record::field<&Vote::from_cache>("from_cache"));

  // Draws the fields in declared order (indexes as 32-bit draws; retry and
  // from_cache as a presence boolean, then the value), then one more
  // optional 32-bit draw that belongs to no field but consumes bytes.
  static rng::BuildResult<Vote> random(rng::Unstructured& u);

  friend bool operator==(const Vote&, const Vote&) = default;
};

}  // namespace vector::completions::response::vote
