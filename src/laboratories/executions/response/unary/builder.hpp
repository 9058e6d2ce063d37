// Builder: one builder entry of a final laboratory execution, its index and
// agent_index followed by the final agent completion it holds flattened.
// A plain value; copies are deep.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"
#include "src/agent/completions/response/unary/agent_completion.hpp"

namespace laboratories::executions::response::unary::builder {

struct Builder {
  uint64_t index = 0;
  uint64_t agent_index = 0;
  agent::completions::response::unary::agent_completion::AgentCompletion inner;

  static constexpr std::string_view record_name = "Builder";
  static constexpr auto fields = record::fields(record::field<&Builder::index>("index"),
                                                record::field<&Builder::agent_index>("agent_index"),
                                                record::field<&Builder::inner>("inner").flatten());

  friend bool operator==(const Builder&, const Builder&) = default;
};

}  // namespace laboratories::executions::response::unary::builder
