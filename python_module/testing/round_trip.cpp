/*
 * Checks that every record type in the table survives two round trips. A record is drawn from the
 * bytes of a seed, and its compact JSON becomes the reference text. The record is then written to
 * Python objects and read back through the Python source. Unless it holds a non-finite float, the
 * JSON is also parsed and read back through buffered content. Each reading must give the reference
 * text again. The table rows tie each type name to its own instance of the round-trip template.
 * The two entry points list those names or run the row whose name matches.
 */
#include "python_module/testing/round_trip.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/json/parse.hpp"
#include "lib/rand/seed.hpp"
#include "lib/record/random.hpp"
#include "python_module/errors.hpp"
#include "python_module/py_ref.hpp"
#include "python_module/py_sink.hpp"
#include "python_module/py_source.hpp"
#include "src/agent/agent_with_fallbacks.hpp"
#include "src/agent/completions/message/message.hpp"
#include "src/agent/completions/message/message_expression.hpp"
#include "src/agent/completions/response/streaming/agent_completion_chunk.hpp"
#include "src/agent/upstream.hpp"
#include "src/error/response_error.hpp"
#include "src/functions/alpha_vector/expression/input_schema.hpp"
#include "src/functions/alpha_vector/expression/input_value.hpp"
#include "src/functions/expression/input_schema.hpp"
#include "src/functions/expression/input_value.hpp"
#include "src/functions/expression/input_value_expression.hpp"
#include "src/functions/expression/params.hpp"
#include "src/functions/inventions/recursive/response/unary/function_invention_recursive.hpp"
#include "src/functions/inventions/response/unary/function_invention.hpp"
#include "src/functions/inventions/state/state.hpp"
#include "src/random_values.hpp"
#include "src/remote/remote_path.hpp"
#include "src/swarm/swarm.hpp"
#include "src/vector/completions/response/streaming/vector_completion_chunk.hpp"
#include "src/weights/weights.hpp"

namespace pymod::testing {
namespace {

namespace msg = agent::completions::message;
namespace rc = agent::completions::message::rich_content;
namespace am = agent::completions::message::assistant_message;
namespace schema = functions::expression::input_schema;
namespace av = functions::alpha_vector::expression;
namespace inv = functions::inventions;
namespace response = agent::completions::response;
namespace vector_response = vector::completions::response;

// Makes a new Python str from the view's bytes; on failure it returns nullptr with the exception
// set, and callers pass that on as is.
PyObject* new_str(std::string_view s) {
  return PyUnicode_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size()));
}

// Whether a value holds a NaN or an infinity: the compact JSON form writes
// those as null (so it cannot give them back), and the JSON leg is skipped.
bool has_non_finite(const json::Value& v) {
  // A float is the only scalar that can be non-finite; every other scalar falls through to false.
  if (v.is_f64()) return !std::isfinite(v.as_f64());
  // Arrays and objects are searched depth first, and the first non-finite number found ends the
  // search.
  if (v.is_array()) {
    for (const json::Value& item : v.as_array()) {
      if (has_non_finite(item)) return true;
    }
  }
  if (v.is_object()) {
    // Only member values are checked; keys are strings and cannot hold a number.
    for (const json::Member& m : v.as_object()) {
      if (has_non_finite(m.second)) return true;
    }
  }
  return false;
}

// Two records count as equal when their compact JSON texts are equal, so every comparison below is
// made on text written by record::to_json.
template <class T>
PyObject* round_trip(int64_t seed) {
  // The byte source reads from these seeded bytes, so the drawn record depends only on the seed
  // and the draw.
  const auto bytes = rng::seed_to_bytes(seed);
  rng::Unstructured u(bytes);
  auto drawn = record::draw<T>(u);
  // A failed draw is raised as ValueError with the random source's error text, before any
  // conversion runs.
  if (!drawn.ok()) return raise_value_error(rng::error_text(drawn.error()));
  // This is the reference text for both legs, the text named in every mismatch error, and the
  // value returned on success.
  const std::string json = record::to_json(drawn.value());

  // to_py gives a new reference; steal hands it to the PyRef, so it is released on every return
  // path below.
  PyRef py = PyRef::steal(to_py(drawn.value()));
  // A failed write has already set the Python exception, so nullptr passes it on.
  if (!py) return nullptr;
  // First leg: the Python objects are read back through the Python source as the same type.
  auto from_python = from_py<T>(py.get());
  // A read failure is raised as ValueError with the reader's message, prefixed with the leg that
  // failed.
  if (!from_python.ok()) return raise_value_error("Python form: " + from_python.error().message);
  // A read that succeeds but gives a different record is reported with the reference JSON, so the
  // failing case can be seen.
  if (record::to_json(from_python.value()) != json) {
    return raise_value_error("Python form read back differently: " + json);
  }

  // The check looks at the record's value tree, not its text, because the compact text has already
  // turned NaN and infinity into null. The Python leg alone then decides success.
  if (has_non_finite(record::to_value(drawn.value()))) return new_str(json);
  // Second leg: the reference text must itself parse as JSON before it can be read back.
  auto parsed = json::parse(json);
  if (!parsed.ok()) return raise_value_error("compact JSON does not parse: " + json);
  // The parsed value is turned into buffered content and read as T, which is the reader path used
  // for buffered input.
  auto from_json = record::from_content<T>(record::content_from_json(parsed.value()));
  if (!from_json.ok()) return raise_value_error("JSON form: " + from_json.error().message);
  // Same text comparison as the Python leg, reported under the JSON leg's name.
  if (record::to_json(from_json.value()) != json) {
    return raise_value_error("JSON form read back differently: " + json);
  }
  // Both legs agreed, so the caller gets the reference JSON as a Python str.
  return new_str(json);
}

// One table row: the name Python uses for the type, and the round-trip instance that checks it for
// a given seed.
struct RoundTripRow {
  std::string_view type;
  PyObject* (*check)(int64_t seed);
};

// clang-format off
constexpr RoundTripRow kRows[] = {
    {"ResponseError", &round_trip<error::response_error::ResponseError>},
    {"RemotePath", &round_trip<remote::RemotePath>},
    {"Weights", &round_trip<weights::Weights>},
    {"WeightsEntry", &round_trip<weights::WeightsEntry>},
    {"TaskOutputOwned", &round_trip<functions::expression::params::TaskOutputOwned>},
    {"InputValue", &round_trip<functions::expression::input_value::InputValue>},
    {"InputValueExpression", &round_trip<functions::expression::input_value::InputValueExpression>},
    {"InputSchema", &round_trip<schema::InputSchema>},
    {"ObjectInputSchema", &round_trip<schema::ObjectInputSchema>},
    {"VectorFunctionInputSchema", &round_trip<av::input_schema::VectorFunctionInputSchema>},
    {"VectorFunctionInputValueExpression", &round_trip<av::input_value::VectorFunctionInputValueExpression>},
    {"Expression", &round_trip<functions::expression::expression::Expression>},
    {"RichContent", &round_trip<rc::RichContent>},
    {"RichContentPart", &round_trip<rc::RichContentPart>},
    {"ImageUrl", &round_trip<rc::ImageUrl>},
    {"InputAudio", &round_trip<rc::InputAudio>},
    {"VideoUrl", &round_trip<rc::VideoUrl>},
    {"File", &round_trip<rc::File>},
    {"RichContentExpression", &round_trip<rc::RichContentExpression>},
    {"RichContentPartExpression", &round_trip<rc::RichContentPartExpression>},
    {"AssistantMessage", &round_trip<am::AssistantMessage>},
    {"AssistantToolCall", &round_trip<am::AssistantToolCall>},
    {"AssistantToolCallFunction", &round_trip<am::AssistantToolCallFunction>},
    {"AssistantToolCallDelta", &round_trip<am::AssistantToolCallDelta>},
    {"AssistantToolCallFunctionDelta", &round_trip<am::AssistantToolCallFunctionDelta>},
    {"AssistantMessageExpression", &round_trip<am::AssistantMessageExpression>},
    {"AssistantToolCallExpression", &round_trip<am::AssistantToolCallExpression>},
    {"AssistantToolCallFunctionExpression", &round_trip<am::AssistantToolCallFunctionExpression>},
    {"Message", &round_trip<msg::Message>},
    {"DeveloperMessage", &round_trip<msg::developer_message::DeveloperMessage>},
    {"SystemMessage", &round_trip<msg::system_message::SystemMessage>},
    {"UserMessage", &round_trip<msg::user_message::UserMessage>},
    {"ToolMessage", &round_trip<msg::tool_message::ToolMessage>},
    {"MessageExpression", &round_trip<msg::MessageExpression>},
    {"DeveloperMessageExpression", &round_trip<msg::developer_message::DeveloperMessageExpression>},
    {"SystemMessageExpression", &round_trip<msg::system_message::SystemMessageExpression>},
    {"UserMessageExpression", &round_trip<msg::user_message::UserMessageExpression>},
    {"ToolMessageExpression", &round_trip<msg::tool_message::ToolMessageExpression>},
    {"SimpleContent", &round_trip<msg::simple_content::SimpleContent>},
    {"SimpleContentPart", &round_trip<msg::simple_content::SimpleContentPart>},
    {"SimpleContentExpression", &round_trip<msg::simple_content::SimpleContentExpression>},
    {"SimpleContentPartExpression", &round_trip<msg::simple_content::SimpleContentPartExpression>},
    {"Usage", &round_trip<response::usage::Usage>},
    {"UpstreamUsage", &round_trip<response::upstream_usage::UpstreamUsage>},
    {"CompletionTokensDetails", &round_trip<response::usage_details::CompletionTokensDetails>},
    {"PromptTokensDetails", &round_trip<response::usage_details::PromptTokensDetails>},
    {"CostDetails", &round_trip<response::usage_details::CostDetails>},
    {"Logprobs", &round_trip<response::logprobs::Logprobs>},
    {"Logprob", &round_trip<response::logprobs::Logprob>},
    {"TopLogprob", &round_trip<response::logprobs::TopLogprob>},
    {"AssistantResponseChunk", &round_trip<response::streaming::assistant_response_chunk::AssistantResponseChunk>},
    {"ToolResponse", &round_trip<response::tool_response::ToolResponse>},
    {"MessageChunk", &round_trip<response::streaming::message_chunk::MessageChunk>},
    {"AgentCompletionChunk", &round_trip<response::streaming::agent_completion_chunk::AgentCompletionChunk>},
    {"Vote", &round_trip<vector_response::vote::Vote>},
    {"VectorCompletionAgentCompletionChunk", &round_trip<vector_response::streaming::agent_completion_chunk::AgentCompletionChunk>},
    {"VectorCompletionChunk", &round_trip<vector_response::streaming::vector_completion_chunk::VectorCompletionChunk>},
    {"Upstream", &round_trip<agent::upstream::Upstream>},
    {"McpServer", &round_trip<agent::mcp::McpServer>},
    {"openrouter::AgentBase", &round_trip<agent::openrouter::agent::AgentBase>},
    {"Provider", &round_trip<agent::openrouter::provider::Provider>},
    {"Reasoning", &round_trip<agent::openrouter::reasoning::Reasoning>},
    {"Stop", &round_trip<agent::openrouter::stop::Stop>},
    {"claude_agent_sdk::AgentBase", &round_trip<agent::claude_agent_sdk::agent::AgentBase>},
    {"codex_sdk::AgentBase", &round_trip<agent::codex_sdk::agent::AgentBase>},
    {"mock::AgentBase", &round_trip<agent::mock::agent::AgentBase>},
    {"InlineAgentBase", &round_trip<agent::agent::InlineAgentBase>},
    {"AgentBase", &round_trip<agent::agent::AgentBase>},
    {"RemoteAgentBaseWithFallbacks", &round_trip<agent::agent::RemoteAgentBaseWithFallbacks>},
    {"InlineAgentBaseWithFallbacksOrRemoteWithCount", &round_trip<agent::agent::InlineAgentBaseWithFallbacksOrRemoteWithCount>},
    {"InlineSwarmBase", &round_trip<swarm::swarm::InlineSwarmBase>},
    {"SwarmBase", &round_trip<swarm::swarm::SwarmBase>},
    {"State", &round_trip<inv::state::State>},
    {"AlphaScalarBranchState", &round_trip<inv::state::alpha_scalar_branch_state::AlphaScalarBranchState>},
    {"AlphaScalarLeafState", &round_trip<inv::state::alpha_scalar_leaf_state::AlphaScalarLeafState>},
    {"AlphaVectorBranchState", &round_trip<inv::state::alpha_vector_branch_state::AlphaVectorBranchState>},
    {"AlphaVectorLeafState", &round_trip<inv::state::alpha_vector_leaf_state::AlphaVectorLeafState>},
    {"FunctionInventionChunk", &round_trip<inv::response::streaming::function_invention_chunk::FunctionInventionChunk>},
    {"FunctionInventionRecursiveChunk", &round_trip<inv::recursive::response::streaming::function_invention_recursive_chunk::FunctionInventionRecursiveChunk>},
};
// clang-format on

}  // namespace

// The slots are ignored. The list holds the names in table order, and record_round_trip accepts
// exactly these names.
PyObject* record_types(const Slots&) {
  PyRef list = PyRef::steal(PyList_New(0));
  if (!list) return nullptr;
  for (const RoundTripRow& row : kRows) {
    PyRef name = PyRef::steal(new_str(row.type));
    // PyList_Append takes its own reference, so the PyRef drops this one. Any failure returns
    // nullptr, and the partial list is released with it.
    if (!name || PyList_Append(list.get(), name.get()) < 0) return nullptr;
  }
  // release hands the list's reference to the caller.
  return list.release();
}

// slots[0] is the type name and slots[1] is the seed. Either read failing is raised through
// raise_read_error before any lookup.
PyObject* record_round_trip(const Slots& slots) {
  auto type = from_py<std::string>(slots[0]);
  if (!type.ok()) return raise_read_error(type.error());
  auto seed = from_py<int64_t>(slots[1]);
  if (!seed.ok()) return raise_read_error(seed.error());
  // A linear scan with exact, case-sensitive comparison; the first matching row runs and its
  // result, success or exception, is returned.
  for (const RoundTripRow& row : kRows) {
    if (row.type == type.value()) return row.check(seed.value());
  }
  // A name matching no row is a ValueError naming the type that was asked for.
  return raise_value_error("no record type " + type.value());
}

}  // namespace pymod::testing
