// agent::mcp::McpServer: one MCP server an agent may use, and the two
// operations every agent kind applies to its `mcp_servers` list.
//
// Form: {"url": text, required (any text, the empty one included);
// "authorization": boolean, false when the key is missing (null refused)},
// or the list [url] / [url, authorization]. Both keys are always written.
//
// Order: by `url` bytes (unsigned, a prefix first), then false before true;
// two entries compare equal only when both fields are equal.
//
// Invariant of a prepared list: never empty (an empty list has become
// absent) and in ascending order, so duplicates stand next to each other.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/validation.hpp"

namespace agent::mcp {

struct McpServer {
  std::string url;
  bool authorization = false;

  static constexpr std::string_view record_name = "McpServer";
  static constexpr auto fields =
      record::fields(record::field<&McpServer::url>("url"),
                     record::field<&McpServer::authorization>("authorization").with_default());

  friend bool operator==(const McpServer&, const McpServer&) = default;
  friend auto operator<=>(const McpServer&, const McpServer&) = default;
};

}  // namespace agent::mcp

namespace agent::mcp::mcp_servers {

// Fails with "`mcp_servers` contains duplicate entry: \"<url>\"" for the
// first entry i (then j) that is repeated later in the list; the url stands
// exactly as stored, unescaped. Linear in the list's length.
Validation validate(const std::vector<McpServer>& servers);

// Brings a present list into its canonical form in place: absent when
// empty, otherwise sorted ascending. Repeated entries stay (validate refuses
// them).
void prepare_field(std::optional<std::vector<McpServer>>& field);

}  // namespace agent::mcp::mcp_servers
