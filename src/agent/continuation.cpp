/*
 * Converts a continuation to and from its text: compact JSON is wrapped in base64 one way, and the
 * other way base64 is unwrapped, parsed and read as a record.
 */
#include "src/agent/continuation.hpp"

#include "lib/json/parse.hpp"
#include "src/agent/continuation_base64.hpp"

namespace agent::continuation {

std::string Continuation::to_string() const {
  std::string json;
  json.reserve(128);
  record::write_json(*this, json);
  std::string out;
  continuation_base64::encode(json, out);
  return out;
}

std::optional<Continuation> Continuation::try_from_string(std::string_view text) {
  auto bytes = continuation_base64::decode(text);
  // Each failing step (decoding, parsing, reading) gives nullopt and drops its error detail.
  if (!bytes) return std::nullopt;
  // Repeated keys are kept as written so that the record readers see them.
  auto value = json::parse(*bytes, {.keep_repeated_keys = true});
  if (!value.ok()) return std::nullopt;
  auto read = record::from_content<Continuation>(record::content_from_json(value.value()));
  if (!read.ok()) return std::nullopt;
  return std::move(read).value();
}

void Continuation::clear_mcp_sessions() {
  // std::visit reaches whichever kind the variant holds, so the line compiles only because every
  // kind's record has mcp_sessions.entries.
  std::visit([](auto& kind) { kind.mcp_sessions.entries.clear(); }, value);
}

}  // namespace agent::continuation
