// agent::openrouter::provider::Provider: the provider routing preferences of
// an openrouter agent, and ProviderQuantization, a quantization it allows.
//
// Form: a map of the six fields below, each optional (missing or null is
// absent), or a list of exactly six values in declared order; written with
// the present fields in declared order.
//
// Canonical form (prepare): no default value (allow_fallbacks true,
// require_parameters false) and no empty list; `order` keeps its order with
// later repeats removed; `only`, `ignore` and `quantizations` sorted (texts
// bytewise, quantizations in declared order) without repeats. A provider
// with nothing set is absent.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/validation.hpp"

namespace agent::openrouter::provider {

// ORDER ProviderQuantization: declared order is also the sort order.
enum class ProviderQuantization : uint8_t {
  kInt4,
  kInt8,
  kFp4,
  kFp6,
  kFp8,
  kFp16,
  kBf16,
  kFp32,
  kUnknown
};

}  // namespace agent::openrouter::provider

template <>
struct record::EnumNames<agent::openrouter::provider::ProviderQuantization> {
  // ORDER ProviderQuantization
  static constexpr std::array<std::string_view, 9> names = {"int4", "int8", "fp4",  "fp6",    "fp8",
                                                            "fp16", "bf16", "fp32", "unknown"};
};

namespace agent::openrouter::provider {

struct Provider {
  std::optional<bool> allow_fallbacks;
  std::optional<bool> require_parameters;
  std::optional<std::vector<std::string>> order;
  std::optional<std::vector<std::string>> only;
  std::optional<std::vector<std::string>> ignore;
  std::optional<std::vector<ProviderQuantization>> quantizations;

  static constexpr std::string_view record_name = "Provider";
  static constexpr auto fields = record::fields(
      record::field<&Provider::allow_fallbacks>("allow_fallbacks"),
      record::field<&Provider::require_parameters>("require_parameters"),
      record::field<&Provider::order>("order"), record::field<&Provider::only>("only"),
      record::field<&Provider::ignore>("ignore"),
      record::field<&Provider::quantizations>("quantizations"));

  // The canonical form of a present value, in place, or absent when
  // nothing is left set.
  static void prepare(std::optional<Provider>& provider);

  // The first list (order, only, ignore) holding the empty text fails with
  // "`provider.<list>` strings cannot be empty".
  Validation validate() const;

  friend bool operator==(const Provider&, const Provider&) = default;
};

}  // namespace agent::openrouter::provider
