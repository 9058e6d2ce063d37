// vector::completions::response::unary::agent_completion::AgentCompletion:
// one completion of a final vector completion, its `index` followed by a
// final agent completion held flattened; read and written as the chunk
// entry is ("struct AgentCompletion").
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"
#include "src/agent/completions/response/unary/agent_completion.hpp"

namespace vector::completions::response::unary::agent_completion {

struct AgentCompletion {
  uint64_t index = 0;
  agent::completions::response::unary::agent_completion::AgentCompletion inner;

  static constexpr std::string_view record_name = "AgentCompletion";
  static constexpr auto fields =
      record::fields(record::field<&AgentCompletion::index>("index"),
                     record::field<&AgentCompletion::inner>("inner").flatten());

  friend bool operator==(const AgentCompletion&, const AgentCompletion&) = default;
};

}  // namespace vector::completions::response::unary::agent_completion
