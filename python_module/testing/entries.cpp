#include "python_module/testing/entries.hpp"

#include <string>

#include "lib/base/fault.hpp"
#include "lib/json/value.hpp"
#include "lib/record/record.hpp"
#include "python_module/errors.hpp"
#include "python_module/py_sink.hpp"
#include "python_module/py_source.hpp"
#include "python_module/testing/sample_record.hpp"

namespace pymod::testing {
namespace {

// compact_json(value) -> bytes: a JSON-like Python value as compact JSON.
PyObject* compact_json(const Slots& slots) {
  auto value = from_py<json::Value>(slots[0]);
  if (!value.ok()) return raise_value_error(value.error().message);
  std::string out = record::to_json(value.value());
  return PyBytes_FromStringAndSize(out.data(), static_cast<Py_ssize_t>(out.size()));
}

// read_sample(value): reads the test-only Sample record and writes it back.
PyObject* read_sample(const Slots& slots) {
  auto sample = from_py<Sample>(slots[0]);
  if (!sample.ok()) return raise_value_error(sample.error().message);
  return to_py(sample.value());
}

// raise_fault(message): a program fault, to test the fault guard.
PyObject* raise_fault(const Slots& slots) {
  auto message = from_py<std::string>(slots[0]);
  if (!message.ok()) return raise_value_error(message.error().message);
  QUORUM_FAULT(message.value());
}

}  // namespace

// clang-format off
const std::array<TestingRow, kTestingCount> kTestingRows = {{
    {{"compact_json", {"value"}, 1, 1}, "compact_json(value)\n--\n\n", &compact_json},
    {{"read_sample", {"value"}, 1, 1}, "read_sample(value)\n--\n\n", &read_sample},
    {{"raise_fault", {"message"}, 1, 1}, "raise_fault(message)\n--\n\n", &raise_fault},
}};
// clang-format on

}  // namespace pymod::testing
