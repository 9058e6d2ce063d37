/*
 * Shared steps of the alpha checks. check_opening gives the number of example inputs that
 * for_each_example then draws. The caller's per-input callback fills one FixedValues per task, and
 * check_fixed_values reads them only after the walk. check_placeholders runs last, on the
 * translated tasks. The blank test decodes UTF-8 by hand, so any code point that is not white
 * space, or any malformed byte, makes a description non-blank.
 */
#include "src/functions/alpha_scalar/check/common.hpp"

#include "src/functions/check/check_scalar_fields.hpp"
#include "src/functions/check/check_vector_fields.hpp"
#include "src/functions/check/example_count.hpp"
#include "src/functions/check/example_inputs.hpp"

namespace functions::alpha_scalar::check::common {

using expression::input_schema::InputSchema;
using expression::input_value::InputValue;
using functions::check::fail;
using functions::check::passed;

namespace {

// A limit on bytes, not characters: 175 two-byte characters already reach it.
constexpr size_t kMaxDescriptionBytes = 350;

// Unicode White_Space.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Whether every code point of the UTF-8 text is white space. A byte that
// starts no valid sequence counts as something.
bool is_blank(std::string_view text) {
  // Walks one code point at a time; empty text stays blank, so an empty description fails QD01.
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    // Sequence length from the lead byte: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3 and
    // 11110xxx gives 4, while a continuation byte (10xxxxxx) or 0xF8 and above gives 0. For 0xC2,
    // 0xC2 >> 5 is 0x6, so 2.
    size_t len = b < 0x80           ? 1
                 : (b >> 5) == 0x6  ? 2
                 : (b >> 4) == 0xE  ? 3
                 : (b >> 3) == 0x1E ? 4
                                    : 0;
    // A bad lead byte, or a sequence cut off by the end of the text, makes the text non-blank.
    if (len == 0 || i + len > text.size()) return false;
    // Keeps the lead byte's payload bits: 0x7F >> 2 is 0x1F for two bytes. For C2 A0, c starts as
    // 0x02, then (0x02 << 6) | 0x20 gives 0xA0, a white-space code point.
    char32_t c = len == 1 ? b : b & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
      const auto t = static_cast<unsigned char>(text[i + k]);
      if ((t >> 6) != 0x2) return false;
      c = (c << 6) | (t & 0x3F);
    }
    if (!is_white_space(c)) return false;
    i += len;
  }
  return true;
}

}  // namespace

CheckResult<uint64_t> check_opening(std::string_view description, const InputSchema& schema,
                                    size_t task_count, std::string_view no_task) {
  if (is_blank(description)) return fail("QD01: Description must not be empty");
  if (description.size() > kMaxDescriptionBytes) {
    return fail("QD02: Description is {} bytes, exceeds maximum of {} bytes",
                {num(description.size()), num(kMaxDescriptionBytes)});
  }
  // The schema's failure is returned before the task count is looked at, so a function with no
  // tasks and a bad schema reports the schema.
  QUORUM_TRY(const uint64_t count, functions::check::example_count(schema));
  if (task_count == 0) return fail(no_task);
  return count;
}

Children convert_children(const ChildDefinitions& children) {
  Children out;
  out.reserve(children.entries.size());
  for (const auto& [key, definition] : children.entries) {
    // Should a key appear twice, the later definition replaces the earlier.
    out.insert_or_assign(key, definition.to_remote_function());
  }
  return out;
}

const functions::task::Task* single_task(
    const std::optional<functions::task::CompiledTask>& entry) {
  // A missing entry means the task was skipped; is_one() separates a single task from a mapped
  // list of instances.
  return entry && entry->is_one() ? &std::get<functions::task::Task>(entry->value) : nullptr;
}

const functions::task::VectorCompletionTask* single_completion(
    const std::optional<functions::task::CompiledTask>& entry) {
  const functions::task::Task* t = single_task(entry);
  return t ? std::get_if<functions::task::VectorCompletionTask>(&t->value) : nullptr;
}

CheckResult<uint64_t> for_each_example(
    const InputSchema& schema, uint64_t count, rng::ChaCha12Rng& g,
    base::FunctionRef<CheckResult<>(std::string_view, const InputValue&)> per_input) {
  // Takes one draw from g before any input is made, so the seeding advances g by one step whatever
  // the count.
  functions::check::example_inputs::Generator examples(
      schema, rng::ChaCha12Rng::seed_from_u64(g.next_u64()), count);
  uint64_t seen = 0;
  while (auto input = examples.next()) {
    // A failing input ends the walk with its failure; seen counts only inputs that passed.
    QUORUM_CHECK(per_input(input->to_json(), *input));
    ++seen;
  }
  return seen;
}

std::optional<size_t> first_fixed_task(const std::vector<FixedValues>& tasks) {
  for (size_t i = 0; i < tasks.size(); ++i) {
    // A skip counts as one more distinct value. A task with no texts and no skip is flagged. One
    // skipped on every input counts 1 and is flagged. One skipped on some inputs, with one text on
    // the others, counts 2 and passes.
    if (tasks[i].texts.size() + (tasks[i].skipped ? 1 : 0) < 2) return i;
  }
  return std::nullopt;
}

CheckResult<> check_fixed_values(const std::vector<FixedValues>& tasks, std::string_view message) {
  if (auto task = first_fixed_task(tasks)) return fail(message, {num(*task)});
  return passed();
}

CheckResult<> check_placeholders(const std::vector<functions::task::TaskExpression>& tasks,
                                 std::optional<uint64_t> seed, std::string_view scalar_code,
                                 std::string_view vector_code) {
  namespace scalar_fields = functions::check::check_scalar_fields;
  namespace vector_fields = functions::check::check_vector_fields;
  using Kind = functions::task::TaskExpression::Kind;
  for (size_t i = 0; i < tasks.size(); ++i) {
    CheckResult<> result = passed();
    std::string_view code;
    // Tasks of other kinds keep the passed result and are not checked.
    if (tasks[i].kind() == Kind::kPlaceholderScalarFunction) {
      const auto& t =
          std::get<functions::task::PlaceholderScalarFunctionTaskExpression>(tasks[i].value);
      result = scalar_fields::check_scalar_fields({t.input_schema.clone()}, seed);
      code = scalar_code;
    } else if (tasks[i].kind() == Kind::kPlaceholderVectorFunction) {
      const auto& t =
          std::get<functions::task::PlaceholderVectorFunctionTaskExpression>(tasks[i].value);
      result = vector_fields::check_vector_fields(
          {t.input_schema.clone(), t.output_length, t.input_split, t.input_merge}, seed);
      code = vector_code;
    }
    if (!result.ok()) {
      const std::string_view kind =
          tasks[i].kind() == Kind::kPlaceholderScalarFunction ? "scalar" : "vector";
      // For example "AW21: Task [2]: placeholder scalar field validation failed: " followed by the
      // inner message.
      return fail("{}: Task [{}]: placeholder {} field validation failed: {}",
                  {code, num(i), kind, result.error().message});
    }
  }
  return passed();
}

}  // namespace functions::alpha_scalar::check::common
