/*
 * Finds a union's leading field without reading the whole definition, so alternatives that cannot
 * match are skipped cheaply.
 */
#include "src/agent/union_reading.hpp"

namespace agent::union_reading {

const record::Content* leading_field(const record::Content& c, std::string_view name,
                                     bool positional) {
  using Kind = record::Content::Kind;
  if (c.kind() == Kind::kSeq) {
    const auto& items = c.as_seq();
    return positional && !items.empty() ? &items.front() : nullptr;
  }
  if (c.kind() != Kind::kMap) return nullptr;
  std::string description;
  for (const auto& [key, value] : c.as_map()) {
    // Returns the first matching entry; a later repeat of the key is never looked at.
    if (record::content_key(key, description).names(name, 0)) return &value;
  }
  return nullptr;
}

}  // namespace agent::union_reading
