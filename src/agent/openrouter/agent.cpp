/*
 * Brings an openrouter agent definition into canonical form, checks it and derives its identifier.
 * prepare drops each optional field equal to its default and tidies its lists, so definitions
 * meaning the same thing write the same compact JSON. validate checks the fields in their declared
 * order and stops at the first failed check; id is taken from the prepared form.
 */
#include "src/agent/openrouter/agent.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "src/agent/completions/message/prompt.hpp"
#include "src/agent/short_sort.hpp"
#include "src/content_id.hpp"

namespace agent::openrouter::agent {
namespace {

// 2^31 - 1, the largest 32-bit signed value; a token limit above it is refused.
constexpr uint64_t kMaxTokenLimit = 2147483647;
constexpr uint64_t kMaxTopLogprobs = 20;

template <class T>
void drop_if_equal(std::optional<T>& field, const T& default_value) {
  // A present value equal to the default becomes absent, so an explicit default and a missing
  // field give one identifier; an absent field stays absent.
  if (field && *field == default_value) field.reset();
}

// Floating-point equality, so that -0.0 equals 0 and NaN equals nothing.
void drop_if_equal_f64(std::optional<double>& field, double default_value) {
  // Temperature -0.0 against default 0 compares equal and drops; NaN never equals anything, so it
  // stays for validate to refuse as not finite.
  if (field && *field == default_value) field.reset();
}

void prepare_messages(std::optional<Messages>& messages) {
  if (!messages) return;
  if (!messages->empty()) completions::message::prompt::prepare(*messages);
  // This check runs after preparing, so a list that prompt preparation leaves empty also becomes
  // absent.
  if (messages->empty()) messages.reset();
}

void prepare_logit_bias(std::optional<LogitBias>& bias) {
  if (!bias) return;
  auto& entries = bias->entries;
  if (entries.empty()) {
    bias.reset();
    return;
  }
  // Zero biases are erased after the empty check, so {"5": 0} leaves a present, empty map rather
  // than an absent one.
  std::erase_if(entries, [](const auto& entry) { return entry.second == 0; });
  // Mostly given in order already, which costs one pass.
  ::agent::stable_sort_short(entries,
                             [](const auto& a, const auto& b) { return a.first < b.first; });
}

Validation validate_logit_bias(const LogitBias& bias) {
  for (const auto& [key, value] : bias.entries) {
    if (key.empty()) return invalid("`logit_bias` keys cannot be empty");
    // Digits only: "1a", "-1" and " 5" are refused.
    if (!std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return invalid("`logit_bias` keys must be stringified token IDs");
    }
    // A lone "0" passes while "01" and "007" fail, so each token ID has exactly one key text.
    if (key.size() > 1 && key[0] == '0') {
      return invalid("`logit_bias` keys cannot have leading zeros");
    }
    // Inclusive: -100 and 100 both pass, 101 fails.
    if (value < -100 || value > 100) {
      return invalid("`logit_bias` values must be between -100 and 100");
    }
  }
  return valid();
}

// The shortest decimal text that reads back to `v` ("2", "-2", "0.5").
std::string shortest(double v) {
  char buffer[32];
  // Plain std::to_chars picks fixed or scientific, whichever is shorter, so 2 gives "2" and 1e30
  // gives "1e+30"; 32 bytes hold any double's result.
  auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  return std::string(buffer, end);
}

}  // namespace

Validation validate_f64(std::string_view name, std::optional<double> value, double lo, double hi) {
  if (!value) return valid();
  // NaN fails every comparison, so without this check it would slip past the range test below.
  if (!std::isfinite(*value)) {
    return invalid("`" + std::string(name) + "` must be a finite number");
  }
  // For temperature 2.5 with bounds 0 and 2 the message reads "`temperature` must be between 0 and
  // 2".
  if (*value < lo || *value > hi) {
    return invalid("`" + std::string(name) + "` must be between " + shortest(lo) + " and " +
                   shortest(hi));
  }
  return valid();
}

Validation validate_u64(std::string_view name, std::optional<uint64_t> value) {
  // An absent limit passes; 2147483647 passes and 2147483648 fails.
  if (value && *value > kMaxTokenLimit) {
    return invalid("`" + std::string(name) + "` must be between 0 and " +
                   std::to_string(kMaxTokenLimit));
  }
  return valid();
}

// Each step reads and writes only its own field, so their order does not change the result;
// upstream, model and output_mode are not touched.
void AgentBase::prepare() {
  drop_if_equal(synthetic_reasoning, false);
  // top_logprobs 0 and 1 both drop, while 21 stays for validate to refuse.
  if (top_logprobs && *top_logprobs <= 1) top_logprobs.reset();
  prepare_messages(prefix_messages);
  prepare_messages(post_system_prefix_messages);
  prepare_messages(suffix_messages);
  mcp::mcp_servers::prepare_field(mcp_servers);
  drop_if_equal_f64(frequency_penalty, 0);
  prepare_logit_bias(logit_bias);
  // An explicit limit of 0 reads the same as no limit once prepared.
  drop_if_equal<uint64_t>(max_completion_tokens, 0);
  drop_if_equal_f64(presence_penalty, 0);
  stop::Stop::prepare(stop);
  // temperature and top_p drop at 1, not at 0.
  drop_if_equal_f64(temperature, 1);
  drop_if_equal_f64(top_p, 1);
  drop_if_equal<uint64_t>(max_tokens, 0);
  drop_if_equal_f64(min_p, 0);
  provider::Provider::prepare(provider);
  reasoning::Reasoning::prepare(reasoning);
  drop_if_equal_f64(repetition_penalty, 1);
  drop_if_equal_f64(top_a, 0);
  drop_if_equal<uint64_t>(top_k, 0);
  drop_if_equal(verbosity, verbosity::Verbosity::kMedium);
}

Validation AgentBase::validate() const {
  if (model.empty()) return invalid("`model` string cannot be empty");
  // Tests presence, not value: after prepare a present synthetic_reasoning is always true, but an
  // unprepared false would be refused as well.
  if (synthetic_reasoning && output_mode == output_mode::OutputMode::kInstruction) {
    return invalid("`synthetic_reasoning` cannot be true when `output_mode` is \"instruction\"");
  }
  if (top_logprobs && *top_logprobs > kMaxTopLogprobs) {
    return invalid("`top_logprobs` must be at most 20");
  }
  if (mcp_servers) QUORUM_CHECK(mcp::mcp_servers::validate(*mcp_servers));
  QUORUM_CHECK(validate_f64("frequency_penalty", frequency_penalty, -2, 2));
  if (logit_bias) QUORUM_CHECK(validate_logit_bias(*logit_bias));
  QUORUM_CHECK(validate_u64("max_completion_tokens", max_completion_tokens));
  QUORUM_CHECK(validate_f64("presence_penalty", presence_penalty, -2, 2));
  // Stop, provider and reasoning are checked only when present; prepare has already removed those
  // left with nothing set.
  if (stop) QUORUM_CHECK(stop->validate());
  QUORUM_CHECK(validate_f64("temperature", temperature, 0, 2));
  QUORUM_CHECK(validate_f64("top_p", top_p, 0, 1));
  QUORUM_CHECK(validate_u64("max_tokens", max_tokens));
  QUORUM_CHECK(validate_f64("min_p", min_p, 0, 1));
  if (provider) QUORUM_CHECK(provider->validate());
  if (reasoning) QUORUM_CHECK(reasoning->validate());
  QUORUM_CHECK(validate_f64("repetition_penalty", repetition_penalty, 0, 2));
  QUORUM_CHECK(validate_f64("top_a", top_a, 0, 1));
  QUORUM_CHECK(validate_u64("top_k", top_k));
  return valid();
}

// Called before prepare, the same meaning could yield a different identifier, since defaults and
// list order would still show in the JSON.
std::string AgentBase::id() const { return content_id::of_json(*this); }

}  // namespace agent::openrouter::agent
