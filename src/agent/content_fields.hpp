// The rules that the SDK agent kinds share for their `prefix_content` and
// `suffix_content` fields: rich content restricted to text and image parts.
#pragma once

#include <optional>
#include <string_view>

#include "src/agent/completions/message/rich_content/rich_content.hpp"
#include "src/agent/validation.hpp"

namespace agent::content_fields {

using completions::message::rich_content::RichContent;

// Empty content becomes absent; other content is canonicalised and becomes
// absent when that empties it.
void prepare(std::optional<RichContent>& content);

// A present content with a part other than text or image fails with
// "`<name>`: " and the content rule's message.
Validation validate(std::string_view name, const std::optional<RichContent>& content);

}  // namespace agent::content_fields
