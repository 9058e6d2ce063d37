// libFuzzer target: the JMESPath engine, parsing and searching.
//
// Input: an expression, a NUL byte, then a JSON document (null when the
// input has no NUL byte). Inputs whose document does not parse, or whose
// expression is not UTF-8, are refused: the host never passes them (the
// Starlark engine's UTF-8 check stands in for the host's). A
// successful search's result is written as compact JSON.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/base/utf8.hpp"
#include "lib/jmespath/search.hpp"
#include "lib/json/write.hpp"
#include "tests/fuzz/fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [expression, document_text] = fuzz::split_at_nul(fuzz::as_text(data, size));
  if (base::utf8::first_invalid(expression) != std::string_view::npos) return -1;
  json::Value document;
  if (!fuzz::read_document(document_text, document)) return -1;
  auto result = jmespath::search_json(expression, document);
  if (result.ok()) {
    std::string out;
    json::write_compact(result.value(), out);
  }
  return 0;
}
