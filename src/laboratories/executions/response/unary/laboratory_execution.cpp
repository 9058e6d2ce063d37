/*
 * Turns an accumulated streaming chunk into the final laboratory execution record, and rewrites
 * such a record into a canonical test form. `from` moves each field across and converts the agent
 * completion inside every builder and evaluation entry. normalize_for_tests clears id and created,
 * then runs the shared entry normalisation on builders and evaluations separately, and that step
 * calls normalize_error for each entry.
 */
#include "src/laboratories/executions/response/unary/laboratory_execution.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

namespace laboratories::executions::response::unary::laboratory_execution {

namespace {

using FinalAgentCompletion = agent::completions::response::unary::agent_completion::AgentCompletion;

// Entries in their test form: agent completions normalised, sorted stably
// by agent_index and numbered by position.
template <class Entry>
void normalize_entries(std::vector<Entry>& entries) {
  for (Entry& e : entries) {
    e.inner.normalize_for_tests();
    // The port rewrite runs after the completion's own test form, so it works on the error that
    // step leaves behind.
    normalize_error(e.inner.error);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.agent_index < b.agent_index; });
  // Renumbering comes after the sort: agent_index values 2, 0, 2 sort to 0, 2, 2 and get index 0,
  // 1, 2, and the two entries with agent_index 2 keep their earlier relative order.
  for (size_t i = 0; i < entries.size(); ++i) entries[i].index = i;
}

}  // namespace

LaboratoryExecution LaboratoryExecution::from(
    streaming::laboratory_execution_chunk::LaboratoryExecutionChunk chunk) {
  LaboratoryExecution out;
  out.id = std::move(chunk.id);
  out.builders.reserve(chunk.builders.size());
  for (auto& b : chunk.builders) {
    out.builders.push_back(
        {b.index, b.agent_index, FinalAgentCompletion::from(std::move(b.inner))});
  }
  out.evaluations.reserve(chunk.evaluations.size());
  for (auto& e : chunk.evaluations) {
    out.evaluations.push_back({e.index, e.agent_index,
                               FinalAgentCompletion::from(std::move(e.inner)),
                               std::move(e.output)});
  }
  out.error = std::move(chunk.error);
  out.created = chunk.created;
  // When the chunk has no usage, out.usage keeps its default-constructed value.
  if (chunk.usage) out.usage = std::move(*chunk.usage);
  return out;
}

void LaboratoryExecution::normalize_for_tests() {
  id.clear();
  created = 0;
  normalize_entries(builders);
  normalize_entries(evaluations);
}

void normalize_error(std::optional<error::response_error::ResponseError>& error) {
  if (!error || !error->message.is_string()) return;
  static constexpr std::string_view kPattern = "localhost:";
  std::string& text = error->message.as_string();
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(kPattern, from);
    if (at == std::string::npos) return;
    const size_t port = at + kPattern.size();
    size_t end = port;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == port) return;  // no port here: this and later occurrences stay
    // For example, "localhost:8080/x" becomes "localhost:0/x". The search then resumes just past
    // the new "0", so it never rescans the replaced text.
    text.replace(port, end - port, "0");
    from = port + 1;
  }
}

}  // namespace laboratories::executions::response::unary::laboratory_execution
