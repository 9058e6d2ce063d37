/*
 * Bodies of the simpler testing entry points, plus the table that lists every testing entry point
 * for the module, including bodies defined in the other testing files. Each row pairs a signature
 * (name, parameter names and two counts), a docstring in the interpreter's text-signature form
 * ("name(args)\n--\n\n"), and the body. Each body reads its arguments from the slots with from_py
 * or a read helper, turns a read failure into a raised read error, and returns either a new object
 * or null with an exception set.
 */
#include "python_module/testing/entries.hpp"

#include <string>

#include "lib/base/fault.hpp"
#include "lib/json/value.hpp"
#include "python_module/errors.hpp"
#include "python_module/functions/operations.hpp"
#include "python_module/output_buffer.hpp"
#include "python_module/py_generic.hpp"
#include "python_module/py_sink.hpp"
#include "python_module/py_source.hpp"
#include "python_module/testing/content.hpp"
#include "python_module/testing/expressions.hpp"
#include "python_module/testing/round_trip.hpp"
#include "python_module/testing/sample_record.hpp"
#include "python_module/testing/shared_records.hpp"
#include "src/functions/expression/input_schema.hpp"
#include "src/functions/expression/input_value.hpp"

namespace pymod::testing {
namespace {

// compact_json(value) -> bytes: a JSON-like Python value as compact JSON.
PyObject* compact_json(const Slots& slots) {
  // The JSON text is written into the buffer's string and copied into a new bytes object.
  OutputBuffer buffer;
  std::string& out = buffer.text();
  auto written = compact_json_from_py(slots[0], out);
  // On a read failure, nothing written so far is returned; the read error is raised instead.
  if (!written.ok()) return raise_read_error(written.error());
  return PyBytes_FromStringAndSize(out.data(), static_cast<Py_ssize_t>(out.size()));
}

// read_sample(value): reads the test-only Sample record and writes it back.
PyObject* read_sample(const Slots& slots) { return normalized<Sample>(slots); }

// raise_fault(message): a program fault, to test the fault guard.
PyObject* raise_fault(const Slots& slots) {
  // The message is read as text, which only a str gives, so any other argument fails here as a
  // read error and never reaches the fault.
  auto message = from_py<std::string>(slots[0]);
  if (!message.ok()) return raise_read_error(message.error());
  // The body has no return after this line: the fault macro ends the call with the message that
  // was read.
  QUORUM_FAULT(message.value());
}

// validate_input(schema, value) -> bool: an input value checked against an
// input schema.
PyObject* validate_input(const Slots& slots) {
  using functions::expression::input_schema::InputSchema;
  using functions::expression::input_value::InputValue;
  // The schema is read before the value, so when both are malformed the schema's failure is the
  // one raised.
  auto schema = from_py<InputSchema>(slots[0]);
  if (!schema.ok()) return raise_read_error(schema.error());
  auto value = from_py<InputValue>(slots[1]);
  if (!value.ok()) return raise_read_error(value.error());
  // The validation result becomes Python's True or False, and a value that fails validation is not
  // an error.
  return PyBool_FromLong(schema.value().validate_input(value.value()));
}

}  // namespace

// clang-format off
const std::array<TestingRow, kTestingCount> kTestingRows = {{
    {{"compact_json", {"value"}, 1, 1}, "compact_json(value)\n--\n\n", &compact_json},
    {{"read_sample", {"value"}, 1, 1}, "read_sample(value)\n--\n\n", &read_sample},
    {{"raise_fault", {"message"}, 1, 1}, "raise_fault(message)\n--\n\n", &raise_fault},
    {{"validate_input", {"schema", "value"}, 2, 2}, "validate_input(schema, value)\n--\n\n",
     &validate_input},
    {{"seed_to_bytes", {"seed"}, 1, 1}, "seed_to_bytes(seed)\n--\n\n", &seed_to_bytes},
    {{"decimal_from_f64", {"x"}, 1, 1}, "decimal_from_f64(x)\n--\n\n", &decimal_from_f64},
    {{"decimal_to_f64", {"x"}, 1, 1}, "decimal_to_f64(x)\n--\n\n", &decimal_to_f64},
    {{"decimal_from_f32_bits", {"bits"}, 1, 1}, "decimal_from_f32_bits(bits)\n--\n\n", &decimal_from_f32_bits},
    {{"read_decimal_vec_vec", {"value"}, 1, 1}, "read_decimal_vec_vec(value)\n--\n\n", &read_decimal_vec_vec},
    {{"read_response_error", {"value"}, 1, 1}, "read_response_error(value)\n--\n\n", &read_response_error},
    {{"remote_path_key", {"value"}, 1, 1}, "remote_path_key(value)\n--\n\n", &remote_path_key},
    {{"jmespath_search", {"expression", "data"}, 2, 2}, "jmespath_search(expression, data)\n--\n\n", &jmespath_search},
    {{"starlark_eval", {"program", "input"}, 2, 1}, "starlark_eval(program, input=None)\n--\n\n", &starlark_eval},
    {{"compile_input_expression", {"slot", "input"}, 2, 2}, "compile_input_expression(slot, input)\n--\n\n", &compile_input_expression},
    {{"task_output_special", {"name", "output"}, 2, 2}, "task_output_special(name, output)\n--\n\n", &task_output_special},
    {{"read_expression", {"value", "whole"}, 2, 2}, "read_expression(value, whole)\n--\n\n", &read_expression},
    {{"weights_and_invert", {"value"}, 1, 1}, "weights_and_invert(value)\n--\n\n", &weights_and_invert},
    {{"content_id", {"data"}, 1, 1}, "content_id(data)\n--\n\n", &content_id},
    {{"read_assistant_message", {"value"}, 1, 1}, "read_assistant_message(value)\n--\n\n", &read_assistant_message},
    {{"record_types", {}, 0, 0}, "record_types()\n--\n\n", &record_types},
    {{"record_round_trip", {"type", "seed"}, 2, 2}, "record_round_trip(type, seed)\n--\n\n", &record_round_trip},
}};
// clang-format on

}  // namespace pymod::testing
