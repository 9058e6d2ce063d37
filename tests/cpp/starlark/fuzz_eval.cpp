// libFuzzer target: parse and evaluate arbitrary program text with a small
// JSON input, then convert the result back to JSON. Any crash, sanitizer
// report, leak or hang is a finding; errors of the program are not.
// Build and run with tests/cpp/starlark/run_fuzzer.sh.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/json/value.hpp"
#include "lib/starlark/convert.hpp"
#include "lib/starlark/eval.hpp"
#include "lib/starlark/value_ops.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view program(reinterpret_cast<const char*>(data), size);
  json::Object input;
  input.push_back("n", json::Value(static_cast<int64_t>(3)));
  input.push_back("s", json::Value("héllo"));
  input.push_back("xs", json::Value(json::Array{json::Value(1.5), json::Value(nullptr)}));
  auto r = starlark::starlark_eval_json(program, json::Value(std::move(input)));
  (void)r;
  return 0;
}
