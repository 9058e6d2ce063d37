/*
 * Merge entry points for Usage, both passing to shared templates, so an optional usage merges like
 * an optional detail record.
 */
#include "src/agent/completions/response/usage.hpp"

namespace agent::completions::response::usage {

merge::Status Usage::push(const Usage& later) { return push_usage_fields(*this, later); }

merge::Status push_optional(std::optional<Usage>& into, const std::optional<Usage>& later) {
  return usage_details::push_optional(into, later);
}

}  // namespace agent::completions::response::usage
