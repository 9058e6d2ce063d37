/*
 * Implements the random draw and the null-aware read and write of one log-probability, and the
 * merge of two Logprobs records. push sends content and then refusal through one shared helper.
 */
#include "src/agent/completions/response/logprobs.hpp"

#include "src/random_values.hpp"

namespace agent::completions::response::logprobs {

namespace {

void append(std::optional<std::vector<Logprob>>& into,
            const std::optional<std::vector<Logprob>>& later) {
  // An absent later list changes nothing, so an existing list is never cleared.
  if (!later) return;
  if (!into) {
    into = later;
    return;
  }
  into->insert(into->end(), later->begin(), later->end());
}

}  // namespace

rng::BuildResult<NullableLogprob> NullableLogprob::random(rng::Unstructured& u) {
  QUORUM_TRY(auto value, u.optional(random_values::random_decimal));
  return NullableLogprob{value};
}

void Logprobs::push(const Logprobs& later) {
  append(content, later.content);
  append(refusal, later.refusal);
}

}  // namespace agent::completions::response::logprobs

namespace record {

using agent::completions::response::logprobs::NullableLogprob;

// A none value gives the absent value before the numeric reader runs, so a required key holding
// null reads without error.
Result<NullableLogprob> Traits<NullableLogprob>::read(Source& s) {
  if (s.is_none()) return NullableLogprob{};
  auto d = decimal_readers::NumericDecimalVisitor::read(s);
  if (!d.ok()) return base::err(std::move(d).error());
  return NullableLogprob{d.value()};
}

void Traits<NullableLogprob>::write(const NullableLogprob& v, Sink& s) {
  if (v.value) {
    decimal_readers::NumericDecimalVisitor::write(*v.value, s);
  } else {
    s.null();
  }
}

}  // namespace record
