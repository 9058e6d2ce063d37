/*
 * Shared preparation and validation of the optional prefix and suffix content of agent
 * definitions.
 */
#include "src/agent/content_fields.hpp"

#include <string>

namespace agent::content_fields {

void prepare(std::optional<RichContent>& content) {
  if (!content) return;
  // Empty content skips preparation, and the next check drops it along with content that
  // preparation emptied.
  if (!content->is_empty()) content->prepare();
  if (content->is_empty()) content.reset();
}

Validation validate(std::string_view name, const std::optional<RichContent>& content) {
  if (!content) return valid();
  auto r = content->validate_text_or_image_only();
  if (r.ok()) return valid();
  return invalid("`" + std::string(name) + "`: " + r.error());
}

}  // namespace agent::content_fields
