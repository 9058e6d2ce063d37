// libFuzzer target: the continuation decoder.
//
// The input is decoded twice: as the continuation text itself (mostly
// refused by the strict base64 layer), and as the bytes that text encodes,
// which reaches the JSON and record readers. A text that decodes must be
// canonical base64, and the continuation it gives must read back equal from
// its own text form, also once its MCP sessions are emptied.
#include <cstddef>
#include <cstdint>
#include <string>

#include "src/agent/continuation.hpp"
#include "src/agent/continuation_base64.hpp"
#include "tests/fuzz/fuzz_input.hpp"

namespace {

using agent::continuation::Continuation;

void check_round_trip(const Continuation& c) {
  auto again = Continuation::try_from_string(c.to_string());
  if (!again) fuzz::property_failed("a continuation's text does not decode");
  if (!(*again == c)) fuzz::property_failed("a continuation changed through its text");
}

void decode(std::string_view text) {
  if (auto bytes = agent::continuation_base64::decode(text)) {
    std::string encoded;
    agent::continuation_base64::encode(*bytes, encoded);
    if (encoded != text) fuzz::property_failed("decoded base64 that is not canonical");
  }
  auto c = Continuation::try_from_string(text);
  if (!c) return;
  check_round_trip(*c);
  c->clear_mcp_sessions();
  check_round_trip(*c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::as_text(data, size);
  decode(bytes);
  std::string text;
  agent::continuation_base64::encode(bytes, text);
  decode(text);
  return 0;
}
