// Function definitions and the operations that apply one to an input.
//
// RemoteFunction: a complete, storable definition, tagged by "type":
//   "scalar.function": description, input_schema, tasks
//   "vector.function": description, input_schema, tasks, output_length,
//                      input_split, input_merge (every field required)
// InlineFunction: a definition given in place, with the same two tags:
//   "scalar.function": tasks
//   "vector.function": tasks, input_split (optional), input_merge (optional)
// Function: a remote function, else an inline one, with no tag of its own;
// read from the whole value, failing with "data did not match any variant of
// untagged enum Function" whatever failed inside. Keys a variant does not
// name are passed over unread; a tagged variant may also be given as a list
// [tag, field...] in declared order.
//
// The compile operations build one expression context holding the input
// (every other name absent), consume the function, and end at the first
// failing evaluation with its error, returning nothing partial:
//
//   operation            remote scalar  remote vector  inline scalar  inline vector
//   compile_tasks        its tasks      its tasks      its tasks      its tasks
//   compile_input_split  absent         input_split    absent         input_split or absent
//   compile_input_merge  absent         input_merge    absent         input_merge or absent
//   compile_output_length absent        output_length  absent         absent
//   validate_input       input_schema   input_schema   absent         absent
//
// None of them validates the input against the schema, and none checks what
// an expression yields beyond reading it as the wanted type.
//
// Limits: the instances of all mapped tasks of one compilation number at most
// kMaxMappedTasks together; a map count that would pass the limit fails
// before anything is reserved for it. The compiled tasks together hold at
// most kMaxCompiledValues values and kMaxCompiledBytes bytes of text (as
// written); the task that passes either fails the compilation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/rand/unstructured.hpp"
#include "lib/record/record.hpp"
#include "src/functions/expression/error.hpp"
#include "src/functions/expression/expression.hpp"
#include "src/functions/expression/input_schema.hpp"
#include "src/functions/expression/plain_size.hpp"
#include "src/functions/task.hpp"

namespace functions::function {

using expression::expression::Expression;
using expression::input_schema::InputSchema;
using expression::input_value::InputValue;
using task::TaskExpression;

template <class T>
using Compiled = expression::error::Result<T>;

// The most instances of mapped tasks one compilation yields: a bound on its
// time and memory whatever count an expression gives.
inline constexpr uint64_t kMaxMappedTasks = uint64_t{1} << 16;
inline constexpr uint64_t kMaxCompiledValues = uint64_t{1} << 22;
inline constexpr uint64_t kMaxCompiledBytes = uint64_t{64} << 20;

struct RemoteFunction {
  // ORDER FunctionKind: scalar, then vector, in every union of this module.
  struct Scalar {
    std::string description;
    InputSchema input_schema;
    std::vector<TaskExpression> tasks;

    static constexpr std::string_view record_name = "RemoteFunction::Scalar";
    static constexpr bool struct_variant = true;
    static constexpr bool random_guard = true;
    static rng::BuildResult<Scalar> random(rng::Unstructured& u);
    static constexpr auto fields =
        record::fields(record::field<&Scalar::description>("description"),
                       record::field<&Scalar::input_schema>("input_schema"),
                       record::field<&Scalar::tasks>("tasks"));
    friend bool operator==(const Scalar&, const Scalar&) = default;
  };
  struct Vector {
    std::string description;
    InputSchema input_schema;
    std::vector<TaskExpression> tasks;
    Expression output_length;
    Expression input_split;
    Expression input_merge;

    static constexpr std::string_view record_name = "RemoteFunction::Vector";
    static constexpr bool struct_variant = true;
    static constexpr bool random_guard = true;
    static rng::BuildResult<Vector> random(rng::Unstructured& u);
    static constexpr auto fields =
        record::fields(record::field<&Vector::description>("description"),
                       record::field<&Vector::input_schema>("input_schema"),
                       record::field<&Vector::tasks>("tasks"),
                       record::field<&Vector::output_length>("output_length"),
                       record::field<&Vector::input_split>("input_split"),
                       record::field<&Vector::input_merge>("input_merge"));
    friend bool operator==(const Vector&, const Vector&) = default;
  };

  std::variant<Scalar, Vector> value;
  static constexpr bool random_guard = true;
  static constexpr auto union_form =
      record::tagged("type", "RemoteFunction", "scalar.function", "vector.function");

  bool is_vector() const { return value.index() == 1; }
  const InputSchema& input_schema() const;
  std::vector<TaskExpression>& tasks();

  // A deep copy (definitions are plain trees; this names the intent).
  RemoteFunction clone() const { return *this; }

  friend bool operator==(const RemoteFunction&, const RemoteFunction&) = default;
};

struct InlineFunction {
  struct Scalar {
    std::vector<TaskExpression> tasks;

    static constexpr std::string_view record_name = "InlineFunction::Scalar";
    static constexpr bool struct_variant = true;
    static constexpr auto fields = record::fields(record::field<&Scalar::tasks>("tasks"));
    friend bool operator==(const Scalar&, const Scalar&) = default;
  };
  struct Vector {
    std::vector<TaskExpression> tasks;
    std::optional<Expression> input_split;
    std::optional<Expression> input_merge;

    static constexpr std::string_view record_name = "InlineFunction::Vector";
    static constexpr bool struct_variant = true;
    static constexpr auto fields = record::fields(
        record::field<&Vector::tasks>("tasks"), record::field<&Vector::input_split>("input_split"),
        record::field<&Vector::input_merge>("input_merge"));
    friend bool operator==(const Vector&, const Vector&) = default;
  };

  // ORDER FunctionKind
  std::variant<Scalar, Vector> value;
  static constexpr auto union_form =
      record::tagged("type", "InlineFunction", "scalar.function", "vector.function");

  std::vector<TaskExpression>& tasks();

  friend bool operator==(const InlineFunction&, const InlineFunction&) = default;
};

// One entry per task expression: absent for a skipped task.
using CompiledTasks = std::vector<std::optional<task::CompiledTask>>;

struct Function {
  std::variant<RemoteFunction, InlineFunction> value;
  static constexpr auto union_form = record::untagged<2>("Function");

  bool is_remote() const { return value.index() == 0; }

  // A deep copy (definitions are plain trees; this names the intent).
  Function clone() const { return *this; }

  // The task expressions compiled in order: a true `skip` gives an absent
  // entry (nothing else of the task is evaluated); a `map` count n gives the
  // n instances compiled with the context's `map` set to 0..n-1; otherwise
  // one task. `skip` and `map` themselves see `map` absent. `plain` is the
  // input's size when its reader counted it (expression::input_value::
  // PlainSize); otherwise it is counted here.
  Compiled<CompiledTasks> compile_tasks(
      const InputValue& input,
      const std::optional<expression::input_value::PlainSize>& plain = std::nullopt) &&;
  Compiled<std::optional<std::vector<InputValue>>> compile_input_split(const InputValue& input) &&;
  // `input`: the inputs to merge, as one array value.
  Compiled<std::optional<InputValue>> compile_input_merge(const InputValue& input) &&;
  Compiled<std::optional<uint64_t>> compile_output_length(const InputValue& input) &&;
  // Whether the input satisfies a remote function's schema; absent for an
  // inline function. Cannot fail.
  std::optional<bool> validate_input(const InputValue& input) const;

  friend bool operator==(const Function&, const Function&) = default;
};

}  // namespace functions::function
