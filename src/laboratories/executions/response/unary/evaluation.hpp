// Evaluation: one evaluation entry of a final laboratory execution: index,
// agent_index, the final agent completion held flattened, then the output
// value, always written (null when absent). A plain value; copies are deep.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "lib/record/record.hpp"
#include "src/agent/completions/response/unary/agent_completion.hpp"
#include "src/functions/expression/input_value.hpp"

namespace laboratories::executions::response::unary::evaluation {

struct Evaluation {
  uint64_t index = 0;
  uint64_t agent_index = 0;
  agent::completions::response::unary::agent_completion::AgentCompletion inner;
  std::optional<functions::expression::input_value::InputValue> output;

  static constexpr std::string_view record_name = "Evaluation";
  static constexpr auto fields =
      record::fields(record::field<&Evaluation::index>("index"),
                     record::field<&Evaluation::agent_index>("agent_index"),
                     record::field<&Evaluation::inner>("inner").flatten(),
                     record::field<&Evaluation::output>("output").write_null());

  friend bool operator==(const Evaluation&, const Evaluation&) = default;
};

}  // namespace laboratories::executions::response::unary::evaluation
