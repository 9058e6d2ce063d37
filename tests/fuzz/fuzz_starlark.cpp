// libFuzzer target: the Starlark interpreter, parsing and running a program
// under the limits every evaluation of the module runs with (steps and work,
// heap, nesting and call depth), and converting its value back to JSON.
//
// Input: a program, a NUL byte, then a JSON document that becomes the global
// `input` (null when the input has no NUL byte). Inputs whose document does
// not parse are refused. The program is passed as it is: the parser refuses
// text that is not UTF-8.
//
// A program may hold one repeat, `A \x01 e B \x01 C`, which runs as A, then B
// repeated 2^(e mod 18) times, then C (at most 1 MiB of B): long clause,
// elif and keyword chains and huge literals stay small inputs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/starlark/convert.hpp"
#include "tests/fuzz/fuzz_input.hpp"

namespace {

constexpr size_t kMaxExpanded = size_t{1} << 20;

std::string expand(std::string_view program) {
  size_t open = program.find('\x01');
  if (open == std::string_view::npos || open + 1 >= program.size()) return std::string(program);
  size_t close = program.find('\x01', open + 2);
  if (close == std::string_view::npos) return std::string(program);
  const unsigned char e = static_cast<unsigned char>(program[open + 1]);
  const std::string_view body = program.substr(open + 2, close - open - 2);
  size_t times = size_t{1} << (e % 18);
  if (!body.empty()) times = std::min(times, kMaxExpanded / body.size());
  std::string out(program.substr(0, open));
  for (size_t i = 0; i < times; ++i) out += body;
  out += program.substr(close + 1);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [program, document_text] = fuzz::split_at_nul(fuzz::as_text(data, size));
  json::Value input;
  if (!fuzz::read_document(document_text, input)) return -1;
  (void)starlark::starlark_eval_json(expand(program), input);
  return 0;
}
