// functions::executions::response::output::Output: a function execution's
// output, {"output": task output}, held by the chunk (optional) and the final
// record (required).
//
// Read from a map whose required "output" holds the task output (other keys
// skipped); from buffered content also from the one-element list
// [task output]. A plain value; copies are deep.
#pragma once

#include <string_view>

#include "lib/record/record.hpp"
#include "src/functions/expression/params.hpp"

namespace functions::executions::response::output {

struct Output {
  functions::expression::params::TaskOutputOwned output;

  static constexpr std::string_view record_name = "Output";
  static constexpr bool random_guard = true;
  static constexpr auto fields = record::fields(record::field<&Output::output>("output"));

  // What a final record holds when its chunk had no output: the error form
  // with a null value, written {"output": {"error": null}}.
  static Output missing();

  Output clone() const { return *this; }

  friend bool operator==(const Output&, const Output&) = default;
};

}  // namespace functions::executions::response::output
