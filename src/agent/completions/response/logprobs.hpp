// agent::completions::response::logprobs: the token log-probabilities of an
// assistant message.
//
// Logprobs {content?, refusal?}: the tokens of the answer and of a refusal,
// each an optional list of Logprob. Logprob {token, bytes?, logprob,
// top_logprobs}: one token, its bytes (a list of 0..255), its log-probability
// and the alternatives weighed at its position. TopLogprob {token, bytes?,
// logprob}: one alternative; its `logprob` key is required but may be null.
//
// Every key is always written, an absent value as null. Read only from
// buffered content (inside an assistant message), from a map or from the list
// of the field values.
//
// Plain values owning their texts and lists; copies are deep.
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

namespace agent::completions::response::logprobs {

// A log-probability whose key must be given although its value may be null
// (absent): the framework's optional members are optional as keys too.
struct NullableLogprob {
  std::optional<decimal::Decimal> value;

  // A presence boolean, then random_values::random_decimal.
  static rng::BuildResult<NullableLogprob> random(rng::Unstructured& u);

  friend bool operator==(const NullableLogprob&, const NullableLogprob&) = default;
};

struct TopLogprob {
  std::string token;
  std::optional<std::vector<uint8_t>> bytes;
  NullableLogprob logprob;

  static constexpr std::string_view record_name = "TopLogprob";
  static constexpr auto fields =
      record::fields(record::field<&TopLogprob::token>("token"),
                     record::field<&TopLogprob::bytes>("bytes").write_null(),
                     record::field<&TopLogprob::logprob>("logprob"));

  friend bool operator==(const TopLogprob&, const TopLogprob&) = default;
};

struct Logprob {
  std::string token;
  std::optional<std::vector<uint8_t>> bytes;
  decimal::Decimal logprob;
  std::vector<TopLogprob> top_logprobs;

  static constexpr std::string_view record_name = "Logprob";
  static constexpr auto fields = record::fields(
      record::field<&Logprob::token>("token"), record::field<&Logprob::bytes>("bytes").write_null(),
      record::field<&Logprob::logprob>("logprob"),
      record::field<&Logprob::top_logprobs>("top_logprobs"));

  friend bool operator==(const Logprob&, const Logprob&) = default;
};

struct Logprobs {
  std::optional<std::vector<Logprob>> content;
  std::optional<std::vector<Logprob>> refusal;

  static constexpr std::string_view record_name = "Logprobs";
  static constexpr auto fields =
      record::fields(record::field<&Logprobs::content>("content").write_null(),
                     record::field<&Logprobs::refusal>("refusal").write_null());

  // For content, then refusal: absent here, a copy of the later list (an
  // empty one included); otherwise copies of the later entries appended.
  // Entries are never compared or merged.
  void push(const Logprobs& later);

  friend bool operator==(const Logprobs&, const Logprobs&) = default;
};

}  // namespace agent::completions::response::logprobs

template <>
struct record::Traits<agent::completions::response::logprobs::NullableLogprob> {
  static record::Result<agent::completions::response::logprobs::NullableLogprob> read(
      record::Source& s);
  static void write(const agent::completions::response::logprobs::NullableLogprob& v,
                    record::Sink& s);
};
