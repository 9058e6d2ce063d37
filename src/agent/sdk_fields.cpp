/*
 * Canonicalises and checks the fields the SDK agent kinds share; both rich contents go through the
 * same prepare_content and validate_content, and each validation message names the field it failed
 * on.
 */
#include "src/agent/sdk_fields.hpp"

#include <string_view>

namespace agent::sdk_fields {
namespace {

void prepare_content(std::optional<RichContent>& content) {
  if (!content) return;
  // Emptiness is tested twice: content may be empty before preparing or become empty through it,
  // and either way it ends absent.
  if (!content->is_empty()) content->prepare();
  if (content->is_empty()) content.reset();
}

Validation validate_content(std::string_view name, const std::optional<RichContent>& content) {
  if (!content) return valid();
  auto r = content->validate_text_or_image_only();
  if (r.ok()) return valid();
  // E.g. name prefix_content and content error X give "`prefix_content`: X".
  return invalid("`" + std::string(name) + "`: " + r.error());
}

}  // namespace

void prepare(std::optional<RichContent>& prefix_content, std::optional<RichContent>& suffix_content,
             Servers& mcp_servers) {
  prepare_content(prefix_content);
  prepare_content(suffix_content);
  mcp::mcp_servers::prepare_field(mcp_servers);
}

Validation validate(const std::string& model, const std::optional<RichContent>& prefix_content,
                    const std::optional<RichContent>& suffix_content, const Servers& mcp_servers) {
  if (model.empty()) return invalid("`model` string cannot be empty");
  QUORUM_CHECK(validate_content("prefix_content", prefix_content));
  QUORUM_CHECK(validate_content("suffix_content", suffix_content));
  // An absent server list passes; a present one, even empty, is checked.
  if (mcp_servers) QUORUM_CHECK(mcp::mcp_servers::validate(*mcp_servers));
  return valid();
}

}  // namespace agent::sdk_fields
