// libFuzzer target: the Starlark interpreter, parsing and running a program
// under the limits every evaluation of the module runs with (steps and work,
// heap, nesting and call depth), and converting its value back to JSON.
//
// Input: a program, a NUL byte, then a JSON document that becomes the global
// `input` (null when the input has no NUL byte). Inputs whose document does
// not parse are refused. The program is passed as it is: the parser refuses
// text that is not UTF-8.
#include <cstddef>
#include <cstdint>

#include "lib/starlark/convert.hpp"
#include "tests/fuzz/fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [program, document_text] = fuzz::split_at_nul(fuzz::as_text(data, size));
  json::Value input;
  if (!fuzz::read_document(document_text, input)) return -1;
  (void)starlark::starlark_eval_json(program, input);
  return 0;
}
