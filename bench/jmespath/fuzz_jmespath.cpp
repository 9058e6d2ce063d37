// libFuzzer target: parse and search arbitrary expressions over a few
// documents. Input layout: the first byte picks a document, the rest is the
// expression text. Every outcome must be a value or an error; a crash, a
// sanitizer report, a hang or a leak is a finding. Built by build_fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "lib/jmespath/expression.hpp"
#include "lib/jmespath/literal.hpp"

namespace {

const char* const kDocuments[] = {
    "null",
    R"({"a": {"b": [1, 2.5, -3, "x", null, true, {"c": [[1], [2, 3]]}]}, "s": "text",
        "n": 18446744073709551615, "m": -9223372036854775808, "f": 1e308, "e": [], "o": {}})",
    R"([{"age": 10, "name": "a", "tags": ["x", "y"]}, {"age": 20.5, "name": "b", "tags": []},
        {"age": -1, "name": "\u00e9\u2713", "tags": null}])",
    R"({"input": {"b": 1, "a": [0.1, 0.2, 0.7], "rows": [[1, 2], [3, 4], [5]]},
        "output": null, "map": 0, "tasks_min": null, "tasks_max": null, "depth": null,
        "name": null, "spec": null})",
};

const jmespath::Value& document(uint8_t pick) {
  static const auto* const docs = [] {
    auto* v = new std::vector<jmespath::Value>;
    for (const char* text : kDocuments) {
      auto parsed = jmespath::parse_json(text);
      if (!parsed.ok()) std::abort();
      v->push_back(*parsed);
    }
    return v;
  }();
  return (*docs)[pick % docs->size()];
}

// Touches every node of a result, as a conversion out of the engine would.
size_t walk(const jmespath::Value& v) {
  size_t n = 1;
  for (const auto& e : v.as_array()) n += walk(e);
  for (const auto& m : v.as_object()) n += walk(m.value);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  auto expr = jmespath::Expression::parse(text);
  if (!expr.ok()) {
    (void)expr.error().to_string();
    return 0;
  }
  auto result = expr->search(document(data[0]));
  if (result.ok()) {
    if (walk(*result) == 0) std::abort();
  } else {
    (void)result.error().to_string();
  }
  return 0;
}
