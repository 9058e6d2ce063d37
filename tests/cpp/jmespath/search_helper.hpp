// Test helper: runs one search over JSON text and renders the outcome as a
// single string, so that tables can state expectations compactly:
// compact JSON of the result (floats keep their point: 3.0 vs 3), or
// "ERR:" followed by the full error text.
#pragma once

#include <string>
#include <string_view>

#include "lib/jmespath/search.hpp"
#include "lib/json/parse.hpp"
#include "lib/json/write.hpp"

namespace jmespath::testing {

inline std::string run(std::string_view expression, std::string_view data_json = "{}") {
  auto data = json::parse(data_json);
  if (!data.ok()) return "BAD TEST DATA";
  auto r = search_json(expression, *data);
  if (!r.ok()) return "ERR:" + r.error();
  return json::to_compact(*r);
}

// The first line of an error text ("Runtime error: ... (line 0, column 3)"),
// or the compact result when the search succeeded.
inline std::string run_head(std::string_view expression, std::string_view data_json = "{}") {
  std::string out = run(expression, data_json);
  return out.substr(0, out.find('\n'));
}

}  // namespace jmespath::testing
