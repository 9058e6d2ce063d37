// libFuzzer target: parse and evaluate arbitrary program text with the
// system's context globals (input a small dict built on the heap), then
// print the result. Any crash, sanitizer report, leak or hang is a finding;
// errors of the program are not.
// Build and run with tests/cpp/starlark/run_fuzzer.sh.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "lib/starlark/eval.hpp"
#include "lib/starlark/value_ops.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view program(reinterpret_cast<const char*>(data), size);
  starlark::Evaluation ev(program);
  starlark::Value xs[] = {ev.floating(1.5), ev.none(), ev.integer(-7)};
  std::pair<starlark::Value, starlark::Value> input[] = {
      {ev.string("n"), ev.integer(3)},
      {ev.string("s"), ev.string("h\xc3\xa9llo")},
      {ev.string("xs"), ev.list(xs)},
  };
  ev.set_global("input", ev.dict(input));
  for (const char* name : {"output", "map", "tasks_min", "tasks_max", "depth", "name", "spec"}) {
    ev.set_global(name, starlark::Value::none());
  }
  auto r = ev.run();
  if (r.ok()) {
    std::string out;
    (void)starlark::write_repr(ev.thread(), r.value(), out);
  }
  return 0;
}
