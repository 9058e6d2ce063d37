#include "src/vector/completions/response/vote.hpp"

#include "src/random_values.hpp"

namespace vector::completions::response::vote {

rng::BuildResult<Vote> Vote::random(rng::Unstructured& u) {
  auto flag = [](rng::Unstructured& v) { return v.boolean(); };
  Vote out;
  out.agent = u.string();
  out.swarm_index = u.u32();
  out.flat_swarm_index = u.u32();
  out.prompt_id = u.string();
  QUORUM_TRY(out.responses_ids, u.list([](rng::Unstructured& v) { return v.string(); }));
  QUORUM_TRY(out.vote, random_values::random_decimal_vec(u));
  QUORUM_TRY(out.weight, random_values::random_decimal(u));
  QUORUM_TRY(out.retry, u.optional(flag));
  QUORUM_TRY(out.from_cache, u.optional(flag));
  // An optional count that no field keeps: it only consumes bytes, and every
  // later draw depends on it.
  QUORUM_CHECK(random_values::random_optional_u64(u));
  return out;
}

}  // namespace vector::completions::response::vote
