/*
 * Puts an agent's MCP server list into canonical form and refuses a list that repeats an entry,
 * finding the repeat by a hash over both fields.
 */
#include "src/agent/mcp.hpp"

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

#include "src/agent/first_repeated.hpp"
#include "src/agent/short_sort.hpp"

namespace agent::mcp::mcp_servers {
namespace {

struct ServerHash {
  // Equal servers always hash equally because both fields feed in; the flag only flips the lowest
  // bit, so {url, true} and {url, false} usually land apart.
  size_t operator()(const McpServer& s) const {
    return std::hash<std::string_view>{}(s.url) ^ static_cast<size_t>(s.authorization);
  }
};

}  // namespace

void prepare_field(std::optional<std::vector<McpServer>>& field) {
  if (!field) return;
  // An empty list becomes absent, the same value a missing list reads as.
  if (field->empty()) {
    field.reset();
    return;
  }
  stable_sort_short(*field);
}

Validation validate(const std::vector<McpServer>& servers) {
  const McpServer* repeated = first_repeated(servers, ServerHash{});
  if (!repeated) return valid();
  // The url is appended raw, with no escaping: a repeated url x gives `mcp_servers` contains
  // duplicate entry: "x".
  std::string message = "`mcp_servers` contains duplicate entry: \"";
  message += repeated->url;
  message += '"';
  return invalid(std::move(message));
}

}  // namespace agent::mcp::mcp_servers
