#include "src/agent/completions/response/logprobs.hpp"

#include "src/random_values.hpp"

namespace agent::completions::response::logprobs {

namespace {

rng::BuildResult<std::optional<std::vector<uint8_t>>> random_bytes(rng::Unstructured& u) {
  return u.optional(
      [](rng::Unstructured& v) { return v.list([](rng::Unstructured& w) { return w.u8(); }); });
}

void append(std::optional<std::vector<Logprob>>& into,
            const std::optional<std::vector<Logprob>>& later) {
  if (!later) return;
  if (!into) {
    into = later;
    return;
  }
  into->insert(into->end(), later->begin(), later->end());
}

}  // namespace

rng::BuildResult<TopLogprob> TopLogprob::random(rng::Unstructured& u) {
  TopLogprob out;
  out.token = u.string();
  QUORUM_TRY(out.bytes, random_bytes(u));
  QUORUM_TRY(out.logprob.value, u.optional(random_values::random_decimal));
  return out;
}

rng::BuildResult<Logprob> Logprob::random(rng::Unstructured& u) {
  Logprob out;
  out.token = u.string();
  QUORUM_TRY(out.bytes, random_bytes(u));
  QUORUM_TRY(out.logprob, random_values::random_decimal(u));
  QUORUM_TRY(out.top_logprobs, u.list(TopLogprob::random));
  return out;
}

void Logprobs::push(const Logprobs& later) {
  append(content, later.content);
  append(refusal, later.refusal);
}

rng::BuildResult<Logprobs> Logprobs::random(rng::Unstructured& u) {
  Logprobs out;
  for (auto* list : {&out.content, &out.refusal}) {
    QUORUM_TRY(*list, u.optional([](rng::Unstructured& v) { return v.list(Logprob::random); }));
  }
  return out;
}

}  // namespace agent::completions::response::logprobs

namespace record {

using agent::completions::response::logprobs::NullableLogprob;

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
