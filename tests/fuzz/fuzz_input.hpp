// Shared helpers of the libFuzzer targets: splitting one input into a program
// and a JSON document, reading the document, and reporting a failed property.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "lib/json/parse.hpp"

namespace fuzz {

inline std::string_view as_text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The text before the first NUL byte and the text after it (empty when the
// input has no NUL byte).
inline std::pair<std::string_view, std::string_view> split_at_nul(std::string_view in) {
  const size_t nul = in.find('\0');
  if (nul == std::string_view::npos) return {in, {}};
  return {in.substr(0, nul), in.substr(nul + 1)};
}

// The document of an input: null when `text` is empty, else `text` parsed;
// false when it does not parse.
inline bool read_document(std::string_view text, json::Value& out) {
  if (text.empty()) return true;
  auto parsed = json::parse(text);
  if (!parsed.ok()) return false;
  out = std::move(parsed).value();
  return true;
}

// Stops the run with a message when a property the target checks fails, so
// libFuzzer keeps the input as a crash.
[[noreturn]] inline void property_failed(const char* what) {
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

}  // namespace fuzz
