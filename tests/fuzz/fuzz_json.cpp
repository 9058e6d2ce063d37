// libFuzzer target: the JSON parser and the compact writer.
//
// Any bytes are parsed; a text that parses must survive a round trip: its
// compact form parses again to an equal value whose compact form is the same
// text. The same holds when every repeated key is kept.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/json/parse.hpp"
#include "lib/json/write.hpp"
#include "tests/fuzz/fuzz_input.hpp"

namespace {

void round_trip(std::string_view text, json::ParseOptions options) {
  auto parsed = json::parse(text, options);
  if (!parsed.ok()) return;
  const std::string compact = json::to_compact(parsed.value());
  auto again = json::parse(compact, options);
  if (!again.ok()) fuzz::property_failed("the compact form does not parse");
  if (!(again.value() == parsed.value())) fuzz::property_failed("the round trip changed the value");
  if (json::to_compact(again.value()) != compact) {
    fuzz::property_failed("the compact form is not a fixed point");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  round_trip(text, {});
  round_trip(text, {.keep_repeated_keys = true});
  return 0;
}
