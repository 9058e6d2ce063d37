/*
 * Tests compile_and_validate_one_input and validate_output_expression on scalar and vector
 * functions built from JSON pieces, plus modality coverage and task input extraction. Each
 * function is read as a RemoteFunction and compiled against the single input {"items":["a","b"]}
 * under the label kLabel, optionally with a map of child functions. The outcome helper turns
 * success into an empty string and failure into its message. Expected messages come from
 * format_message, which fills each {} with the label. Rows compare either the whole message or a
 * prefix where the rest holds parser or evaluation detail.
 */
#include "src/functions/check/compile_and_validate.hpp"

#include <gtest/gtest.h>

#include "src/functions/check/check_modalities.hpp"
#include "tests/cpp/functions/check/check_test_support.hpp"
#include "tests/cpp/functions/test_support.hpp"

namespace {

namespace cv = functions::check::compile_and_validate;
using functions::expression::input_value::InputValue;
using functions::function::RemoteFunction;
using functions::task::CompiledTask;

// kInput is the value compiled; kLabel is the same text, written into every message as the input's
// label.
constexpr std::string_view kInput = R"({"items":["a","b"]})";
constexpr std::string_view kLabel = R"({"items":["a","b"]})";
// Items are typed as an array of strings with no minItems, so the schema alone never demands two
// responses.
constexpr std::string_view kSchema =
    R"({"type":"object","properties":{"items":{"type":"array","items":{"type":"string"}}}})";

using check_test::value_of;

// tasks is placed inside the array as given, so an empty string yields a function with no tasks
// (CV42).
std::string scalar_function(std::string_view tasks) {
  return R"({"type":"scalar.function","description":"d","input_schema":)" + std::string(kSchema) +
         R"(,"tasks":[)" + std::string(tasks) + "]}";
}

// length defaults to the JMESPath literal 2, matching the two input items. Split and merge use the
// special items-with-optional-context expressions.
std::string vector_function(std::string_view tasks, std::string_view length = R"("`2`")") {
  return R"({"type":"vector.function","description":"d","input_schema":)" + std::string(kSchema) +
         R"(,"tasks":[)" + std::string(tasks) + R"(],"output_length":{"$jmespath":)" +
         std::string(length) +
         R"(},"input_split":{"$special":"input_items_optional_context_split"},)"
         R"("input_merge":{"$special":"input_items_optional_context_merge"}})";
}

// Reads a JSON map of RemoteFunctions and copies each entry into Children under its key, such as
// "mock/f", which the CV06 to CV09 messages quote.
cv::Children children_of(std::string_view map_json) {
  const auto map = functions_test::read<record::Map<RemoteFunction>>(map_json);
  cv::Children out;
  for (const auto& [key, f] : map.entries) out.emplace(key, f);
  return out;
}

// Children defaults to null. With null, a function task is neither looked up nor run, as the
// passing kVectorCall case shows, whereas an empty map makes the lookup fail.
std::string outcome(const std::string& function_json, const cv::Children* children = nullptr) {
  const auto f = functions_test::read<RemoteFunction>(function_json);
  auto r = cv::compile_and_validate_one_input(kLabel, f, value_of(kInput), children);
  return r.ok() ? "" : r.error().message;
}

// Supplies the label for up to three {} placeholders in the pattern.
std::string with_label(std::string_view pattern) {
  return functions::check::format_message(pattern, {kLabel, kLabel, kLabel});
}

// Task JSON pieces.
const std::string kIdentity = R"({"$special":"output"})";
// A placeholder scalar task; the output defaults to the identity expression.
std::string placeholder_scalar(std::string_view schema, std::string_view input,
                               std::string_view output = kIdentity) {
  return R"({"type":"placeholder.scalar.function","input_schema":)" + std::string(schema) +
         R"(,"input":)" + std::string(input) + R"(,"output":)" + std::string(output) + "}";
}
// The default weighted sum output turns the completion's scores into a scalar. Passing kIdentity
// instead leaves a vector of length 2, which a scalar parent refuses with CV13.
std::string completion(std::string_view messages, std::string_view responses,
                       std::string_view output = R"({"$special":"task_output_weighted_sum"})") {
  return R"({"type":"vector.completion","messages":)" + std::string(messages) + R"(,"responses":)" +
         std::string(responses) + R"(,"output":)" + std::string(output) + "}";
}
// One user message made of text content parts, which satisfies the at-least-one-message rule
// behind CV27.
constexpr std::string_view kUser = R"([{"role":"user","content":[{"type":"text","text":"q"}]}])";
// Two responses, each an array of content parts, which is the minimum that avoids CV28.
constexpr std::string_view kResponses =
    R"([[{"type":"text","text":"a"}],[{"type":"text","text":"b"}]])";
// kScalarCall calls child mock/f with the first item, "a"; kVectorCall calls mock/v with the whole
// input object.
const std::string kScalarCall =
    R"({"type":"scalar.function","remote":"mock","name":"f","input":{"$jmespath":"input.items[0]"},"output":{"$special":"output"}})";
const std::string kVectorCall =
    R"({"type":"vector.function","remote":"mock","name":"v","input":{"$jmespath":"input"},"output":{"$special":"output"}})";

// Each case must compile and validate with an empty message.
TEST(CompileAndValidate, PassingDefinitions) {
  EXPECT_EQ(outcome(scalar_function(
                placeholder_scalar(R"({"type":"string"})", R"({"$jmespath":"input.items[0]"})"))),
            "");
  EXPECT_EQ(outcome(scalar_function(completion(kUser, kResponses))), "");
  // The only task mapped over nothing: not every entry is absent.
  EXPECT_EQ(
      outcome(scalar_function(R"({"type":"placeholder.scalar.function","map":{"$jmespath":"`0`"},
      "input_schema":{"type":"integer"},"input":"x","output":{"$jmespath":"`2`"}})")),
      "");
  // A vector completion's scores as a vector parent's output.
  EXPECT_EQ(outcome(vector_function(completion(kUser, kResponses, kIdentity))), "");
  // A function task without children is neither looked up nor run.
  EXPECT_EQ(outcome(vector_function(kVectorCall)), "");
}

TEST(CompileAndValidate, CompilationFailures) {
  const struct {
    std::string function;
    std::string expected;  // a prefix of the message
  } rows[] = {
      {vector_function(kScalarCall, R"("length(")"),
       with_label("CV02: Input {}: output_length compilation failed: ")},
      {scalar_function(placeholder_scalar(R"({"type":"string"})", R"({"$jmespath":"length("})")),
       with_label("CV03: Input {}: task compilation failed: ")},
      {scalar_function(""), with_label("CV42: Input {}: all tasks were skipped \u2014 at least one "
                                       "task must run for every valid input")},
      {scalar_function(R"({"type":"placeholder.scalar.function","skip":{"$jmespath":"`true`"},
          "input_schema":{"type":"string"},"input":"x","output":{"$special":"output"}})"),
       with_label("CV42: Input {}: all tasks were skipped")},
  };
  // Only the prefix is compared, since parser messages follow it.
  for (const auto& row : rows) {
    const std::string message = outcome(row.function);
    EXPECT_EQ(message.substr(0, row.expected.size()), row.expected) << message;
  }
  // Builds the same CV03 failure again to check how the message ends.
  const std::string cv03 = outcome(
      scalar_function(placeholder_scalar(R"({"type":"string"})", R"({"$jmespath":"length("})")));
  // 9 is the length of "\n\nInput: ", so the substring is exactly the closing blank line, "Input:
  // " and the label.
  EXPECT_EQ(cv03.substr(cv03.size() - kLabel.size() - 9), "\n\nInput: " + std::string(kLabel));
}

TEST(CompileAndValidate, CompiledTaskChecks) {
  const cv::Children none;
  // strict declares integer input schemas for both children, so the string "a" fails CV07 and the
  // object input fails CV09.
  const cv::Children strict = children_of(
      R"({"mock/f":{"type":"scalar.function","description":"","input_schema":{"type":"integer"},"tasks":[]},
          "mock/v":{"type":"vector.function","description":"","input_schema":{"type":"integer"},"tasks":[],
            "output_length":{"$jmespath":"`2`"},"input_split":{"$jmespath":"`[]`"},
            "input_merge":{"$jmespath":"`1`"}}})");
  // Whole messages are compared, including the compiled input and schema after blank lines. In the
  // mapped row, map `2` gives instances 0 and 1, and only instance 1 of the second task compiles
  // to "x", hence the label task [1][1].
  const struct {
    std::string function;
    const cv::Children* children;
    std::string expected;
  } rows[] = {
      {scalar_function(placeholder_scalar(R"({"type":"integer"})", R"("x")")), nullptr,
       with_label("CV04: Input {}, task [0]: compiled input does not match placeholder's "
                  "input_schema\n\nInput: \"x\"\n\nSchema: {\"type\":\"integer\"}")},
      {scalar_function(R"({"type":"placeholder.vector.function","input_schema":{"type":"integer"},
          "output_length":{"$jmespath":"`2`"},"input_split":{"$jmespath":"`[]`"},
          "input_merge":{"$jmespath":"`1`"},"input":"x","output":{"$special":"output"}})"),
       nullptr,
       with_label("CV05: Input {}, task [0]: compiled input does not match placeholder's "
                  "input_schema\n\nInput: \"x\"\n\nSchema: {\"type\":\"integer\"}")},
      {scalar_function(kScalarCall), &none,
       with_label("CV06: Input {}, task [0]: referenced scalar.function 'mock/f' not found in "
                  "children")},
      {scalar_function(kScalarCall), &strict,
       with_label("CV07: Input {}, task [0]: compiled input does not match child function's "
                  "input_schema (mock/f)\n\nInput: \"a\"\n\nSchema: {\"type\":\"integer\"}")},
      {vector_function(kVectorCall), &none,
       with_label("CV08: Input {}, task [0]: referenced vector.function 'mock/v' not found in "
                  "children")},
      {vector_function(kVectorCall), &strict,
       with_label("CV09: Input {}, task [0]: compiled input does not match child function's "
                  "input_schema (mock/v)\n\nInput: {}\n\nSchema: {\"type\":\"integer\"}")},
      {scalar_function(completion("[]", kResponses)), nullptr,
       with_label("CV27: Input {}, task [0]: compiled task must have at least 1 message")},
      {scalar_function(completion(kUser, R"([[{"type":"text","text":"a"}]])")), nullptr,
       with_label("CV28: Input {}, task [0]: compiled task must have at least 2 responses, found "
                  "1. Try setting `minItems` to 2 on the `input_schema`.")},
      {scalar_function(completion(kUser, R"([[{"type":"text","text":"a"}],"b"])")), nullptr,
       with_label("CV29: Input {}, task [0], response [1]: compiled response must be an array of "
                  "content parts, not a plain string")},
      // Mapped instances are labelled with their position.
      {scalar_function(R"({"type":"placeholder.scalar.function","map":{"$jmespath":"`2`"},
          "input_schema":{"type":"integer"},"input":{"$jmespath":"map"},
          "output":{"$special":"task_output_weighted_sum"}},
          {"type":"placeholder.scalar.function","map":{"$jmespath":"`2`"},
          "input_schema":{"type":"integer"},"input":{"$starlark":"'x' if map == 1 else 0"},
          "output":{"$special":"output"}})"),
       nullptr,
       with_label("CV04: Input {}, task [1][1]: compiled input does not match placeholder's "
                  "input_schema\n\nInput: \"x\"\n\nSchema: {\"type\":\"integer\"}")},
  };
  // An empty children map makes the lookup fail (CV06, CV08), while null skips function tasks
  // entirely.
  for (const auto& row : rows) EXPECT_EQ(outcome(row.function, row.children), row.expected);

  // Plain-string content, by role, at its message position.
  const struct {
    std::string_view message;
    std::string_view code_and_role;
  } roles[] = {
      {R"({"role":"developer","content":"x"})", "CV37: {}, task [0], message [1] (developer)"},
      {R"({"role":"system","content":"x"})", "CV38: {}, task [0], message [1] (system)"},
      {R"({"role":"user","content":"x"})", "CV39: {}, task [0], message [1] (user)"},
      {R"({"role":"assistant","content":"x"})", "CV40: {}, task [0], message [1] (assistant)"},
      {R"({"role":"tool","content":"x","tool_call_id":"t"})",
       "CV41: {}, task [0], message [1] (tool)"},
  };
  // The tested message follows one valid user message, so it sits at message [1].
  for (const auto& row : roles) {
    const std::string messages = R"([{"role":"user","content":[{"type":"text","text":"q"}]},)" +
                                 std::string(row.message) + "]";
    // The {} in each code pattern takes "Input " plus the label, and the fixed plain-string
    // complaint follows.
    EXPECT_EQ(
        outcome(scalar_function(completion(messages, kResponses))),
        functions::check::format_message(row.code_and_role, {"Input " + std::string(kLabel)}) +
            ": compiled content must be an array of content parts, not a plain string");
  }
  // An assistant message without content passes.
  EXPECT_EQ(outcome(scalar_function(completion(
                R"([{"role":"assistant"},{"role":"user","content":[{"type":"text","text":"q"}]}])",
                kResponses))),
            "");
}

// Each output expression is run on randomized raw results. An in-range constant repeats across the
// 2 trials and fails as a duplicate (CV11). A constant outside [-0.01, 1.01], such as 1.02,
// reports CV12 instead.
TEST(OutputExpression, Trials) {
  // Wraps an output expression in a placeholder scalar task with the constant input "x", under a
  // scalar parent.
  const auto scalar_task = [](std::string_view output) {
    return scalar_function(placeholder_scalar(R"({"type":"string"})", R"("x")", output));
  };
  // The label and task index that begin every message in this table.
  const std::string tl = "Input " + std::string(kLabel) + ", task [0]: ";
  const struct {
    std::string function;
    // Prefixes are used because parser detail, sums and scalar values follow; for example, CV15's
    // sum of 0.9 × 1 and CV16's scalar begin with "0.".
    std::string expected;  // a prefix
  } rows[] = {
      {scalar_task(R"({"$jmespath":"length("})"),
       "CV10: " + tl + "output expression evaluation failed (trial 0): "},
      {scalar_task(R"({"$jmespath":"`0.5`"})"),
       "CV11: " + tl +
           "output expression produced duplicate results across 2 randomized trials \u2014 the "
           "expression must derive its output from the raw task result, not return a fixed value"},
      // The range ends are allowed: a constant 1.01 or -0.01 is only a duplicate.
      {scalar_task(R"({"$jmespath":"`1.01`"})"), "CV11: " + tl},
      {scalar_task(R"({"$jmespath":"`-0.01`"})"), "CV11: " + tl},
      {scalar_task(R"({"$jmespath":"`1.02`"})"),
       "CV12: " + tl +
           "output expression produced scalar 1.02 which is outside the valid range "
           "[-0.01, 1.01]"},
      {scalar_function(completion(kUser, kResponses, kIdentity)),
       "CV13: " + tl +
           "output expression produced a vector of length 2 but parent is a scalar "
           "function (expected a scalar value)"},
      {vector_function(completion(kUser, kResponses, kIdentity), R"("`3`")"),
       "CV14: " + tl +
           "output expression produced a vector of length 2 but parent function's "
           "output_length is 3"},
      {vector_function(
           completion(kUser, kResponses, R"({"$starlark":"[x * 0.9 for x in output]"})")),
       "CV15: " + tl + "output expression produced a vector summing to 0."},
      {vector_function(placeholder_scalar(R"({"type":"string"})", R"("x")")),
       "CV16: " + tl + "output expression produced scalar 0."},
      {scalar_task(R"({"$starlark":"[[output], [output]]"})"),
       "CV17: " + tl +
           "output expression produced Vectors(2 sub-vectors) which is not valid as a "
           "final function output"},
      {scalar_task(R"({"$jmespath":"{error: `\"bad\"`}"})"),
       "CV17: " + tl + "output expression produced an error: \"bad\""},
      {scalar_function(R"({"type":"placeholder.vector.function","input_schema":{"type":"string"},
          "output_length":{"$jmespath":"length("},"input_split":{"$jmespath":"`[]`"},
          "input_merge":{"$jmespath":"`1`"},"input":"x","output":{"$special":"output"}})"),
       "CV18: " + tl + "placeholder vector function output_length compilation failed: "},
      {scalar_function(R"({"type":"placeholder.vector.function","map":{"$jmespath":"`2`"},
          "input_schema":{"type":"string"},"output_length":{"$jmespath":"length("},
          "input_split":{"$jmespath":"`[]`"},"input_merge":{"$jmespath":"`1`"},"input":"x",
          "output":{"$special":"output"}})"),
       "CV22: " + tl + "placeholder vector output_length compilation failed: "},
      {scalar_function(R"({"type":"placeholder.vector.function","input_schema":{"type":"string"},
          "output_length":{"$jmespath":"`100000`"},"input_split":{"$jmespath":"`[]`"},
          "input_merge":{"$jmespath":"`1`"},"input":"x","output":{"$special":"output"}})"),
       "CV43: " + tl + "output length 100000 is beyond the supported maximum of 65536"},
  };
  // Every row runs without children, so no function tasks are looked up.
  for (const auto& row : rows) {
    const std::string message = outcome(row.function);
    EXPECT_EQ(message.substr(0, row.expected.size()), row.expected) << message;
  }
}

// Entries the compilation never produces (mapped instances of mixed kinds,
// no instances), and the child lookups of vector function tasks.
TEST(OutputExpression, ShapesOfEntries) {
  // Reads a compiled task entry straight from JSON, so shapes the compiler never produces can be
  // fed to the validator; an array stands for mapped instances.
  const auto entry = [](std::string_view json_text) {
    return functions_test::read<CompiledTask>(json_text);
  };
  const std::string completion_task = completion(kUser, kResponses, kIdentity);
  // A placeholder vector task whose output_length compiles, so it can lead a mixed entry as far as
  // the mix check (CV23).
  const std::string placeholder_vector =
      R"({"type":"placeholder.vector.function","input_schema":{"type":"string"},
          "output_length":{"$jmespath":"`2`"},"input_split":{"$jmespath":"`[]`"},
          "input_merge":{"$jmespath":"`1`"},"input":"x","output":{"$special":"output"}})";
  const std::string scalar_placeholder = placeholder_scalar(R"({"type":"string"})", R"("x")");
  // Unlike kVectorCall, this call passes the constant "x", which matches the string schemas of the
  // children below.
  const std::string vector_call =
      R"({"type":"vector.function","remote":"mock","name":"v","input":"x","output":{"$special":"output"}})";
  // mock/v is a scalar function, so looking it up as a vector gives CV25. mock/w is a vector
  // function whose output_length fails to parse, giving CV26.
  const cv::Children children = children_of(
      R"({"mock/v":{"type":"scalar.function","description":"","input_schema":{"type":"string"},"tasks":[]},
          "mock/w":{"type":"vector.function","description":"","input_schema":{"type":"string"},"tasks":[],
            "output_length":{"$jmespath":"length("},"input_split":{"$jmespath":"`[]`"},
            "input_merge":{"$jmespath":"`1`"}}})");
  const cv::Children empty;
  // validate_output_expression is called with label "L" and task index 3, which yields this
  // prefix.
  const std::string tl = "Input L, task [3]: ";
  const struct {
    std::string entry;
    const cv::Children* children;
    std::string expected;
  } rows[] = {
      {"[]", nullptr, "CV19: " + tl + "mapped task has no instances"},
      {"[" + completion_task + "," + scalar_placeholder + "]", nullptr,
       "CV20: " + tl + "mixed task types in mapped task"},
      {"[" + vector_call + "," + scalar_placeholder + "]", &empty,
       "CV24: " + tl + "referenced vector.function 'mock/v' not found in children"},
      {"[" + placeholder_vector + "," + scalar_placeholder + "]", nullptr,
       "CV23: " + tl + "mixed task types in mapped task"},
      {vector_call, &empty,
       "CV24: " + tl + "referenced vector.function 'mock/v' not found in children"},
      {vector_call, &children, "CV25: " + tl + "child function 'mock/v' is not a vector function"},
      {R"({"type":"vector.function","remote":"mock","name":"w","input":"x","output":{"$special":"output"}})",
       &children, "CV26: " + tl + "child function 'mock/w' output_length compilation failed: "},
  };
  for (const auto& row : rows) {
    // Each row gets its own PassedTrials, so nothing one row records is visible to the next.
    cv::PassedTrials shared;
    auto r = cv::validate_output_expression("L", 3, value_of(kInput), entry(row.entry),
                                            std::nullopt, row.children, shared);
    const std::string message = r.ok() ? "" : r.error().message;
    EXPECT_EQ(message.substr(0, row.expected.size()), row.expected) << message;
  }
  // A mixed entry led by a vector function task, once its first instance resolves.
  cv::PassedTrials shared;
  // Here mock/v is a vector function with output_length 2, so the leading instance resolves.
  const cv::Children vectors = children_of(
      R"({"mock/v":{"type":"vector.function","description":"","input_schema":{"type":"string"},"tasks":[],
            "output_length":{"$jmespath":"`2`"},"input_split":{"$jmespath":"`[]`"},
            "input_merge":{"$jmespath":"`1`"}}})");
  // The same mixed entry that failed its lookup (CV24) with no children now reaches the mix check
  // and reports CV21.
  auto r = cv::validate_output_expression("L", 3, value_of(kInput),
                                          entry("[" + vector_call + "," + scalar_placeholder + "]"),
                                          std::nullopt, &vectors, shared);
  EXPECT_EQ(r.ok() ? "" : r.error().message, "CV21: " + tl + "mixed task types in mapped task");
}

TEST(Modalities, Coverage) {
  namespace m = functions::check::check_modalities;
  // The image property and the audio option nested in the array's anyOf both count as declared.
  const auto schema = functions_test::read<functions::expression::input_schema::InputSchema>(
      R"({"type":"object","properties":{"picture":{"type":"image"},
          "clips":{"type":"array","items":{"anyOf":[{"type":"audio"},{"type":"string"}]}}}})");
  m::Modalities declared{};
  m::collect_schema_modalities(schema, declared);
  // Judging by the messages below, the first two flags are image and audio, and the other two stay
  // false for this schema.
  EXPECT_EQ(declared, (m::Modalities{true, true, false, false}));

  // The system message's plain string and the plain response carry no modality; only the image_url
  // part sets a flag.
  const auto task = functions_test::read<functions::task::Task>(completion(
      R"([{"role":"system","content":"s"},{"role":"user","content":[
          {"type":"image_url","image_url":{"url":"u"}}]}])",
      R"([[{"type":"text","text":"a"}],"plain"])", kIdentity));
  // std::get would throw if the task were not read as a vector completion.
  const auto& vc = std::get<functions::task::VectorCompletionTask>(task.value);
  m::Modalities carried{};
  m::collect_task_modalities(vc.messages, vc.responses, carried);
  EXPECT_EQ(carried, (m::Modalities{true, false, false, false}));

  const std::string tail =
      " but no compiled task contains content parts of that type \u2014 tasks must use multimodal "
      "input, not convert it to text with str()";
  // Lists only the declared types that are not carried, here audio alone, and prefixes the given
  // code.
  auto only_audio = m::check_modality_coverage(declared, carried, "AS20");
  EXPECT_EQ(only_audio.error().message,
            "AS20: input_schema declares multimodal type(s) [audio]" + tail);
  // With nothing carried, both declared types are listed in flag order.
  auto both = m::check_modality_coverage(declared, m::Modalities{}, "AV18");
  EXPECT_EQ(both.error().message,
            "AV18: input_schema declares multimodal type(s) [image, audio]" + tail);
  // Coverage passes when everything declared is carried.
  EXPECT_TRUE(m::check_modality_coverage(declared, declared, "AS20").ok());
}

TEST(ExtractTaskInput, ByKind) {
  const auto task = [](std::string_view json_text) {
    return functions_test::read<functions::task::Task>(json_text);
  };
  // A function task's input is written back as compact JSON text.
  EXPECT_EQ(
      cv::extract_task_input(task(
          R"({"type":"scalar.function","remote":"mock","name":"f","input":{"a":[1]},"output":{"$special":"output"}})")),
      R"({"a":[1]})");
  // A vector completion gives an empty string.
  EXPECT_EQ(cv::extract_task_input(task(completion(kUser, kResponses))), "");
}

}  // namespace
