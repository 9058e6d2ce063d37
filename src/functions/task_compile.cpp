// Compiling task expressions into tasks, and a task's output expression into
// a task output.
#include <utility>

#include "src/agent/completions/message/rich_content/rich_content_starlark.hpp"
#include "src/functions/expression/compile.hpp"
#include "src/functions/task.hpp"

namespace functions::task {
namespace {

namespace ex = expression::expression;
using agent::completions::message::Message;
using agent::completions::message::MessageExpression;
using agent::completions::message::rich_content::RichContent;
using agent::completions::message::rich_content::RichContentExpression;

// Each kind that takes an input compiles it through this one helper, so that input is evaluated
// the same way for all three of them.
Compiled<InputValue> compile_input(InputSlot slot, const Params& params) {
  return InputValueExpression::compile_slot(std::move(slot), params);
}

// A list slot of item slots: the list yields exactly one list of items; each
// item yields none, one or several item expressions, each compiled into an
// Out and appended in order.
template <class Out, class Item>
Compiled<std::vector<Out>> compile_list(WithExpression<std::vector<WithExpression<Item>>> slot,
                                        const Params& params) {
  // If the outer list fails to compile, the function returns before any item is looked at.
  auto items = ex::compile_one(std::move(slot), params);
  if (!items.ok()) return base::err(std::move(items).error());
  std::vector<Out> out;
  // This reserves one slot per item, which is a lower bound, since an expression item may yield
  // several.
  out.reserve(items.value().size());
  // One buffer serves every expression item in the loop; it is cleared before each fill because
  // append_to adds to what is already there.
  std::vector<Item> yielded;
  for (WithExpression<Item>& item : items.value()) {
    // A literal item is the one item it yields.
    if (!item.is_expression()) {
      // When is_expression is false, the literal sits at position 1 of the slot's value.
      auto compiled = std::move(std::get<1>(item.value)).compile(params);
      if (!compiled.ok()) return base::err(std::move(compiled).error());
      out.push_back(std::move(compiled).value());
      continue;
    }
    // Results keep the list's order. For example, the items [literal, expression yielding two]
    // give three entries: the literal first, then the two yielded items in the order they were
    // yielded.
    auto some = ex::compile_one_or_many(std::move(item), params);
    if (!some.ok()) return base::err(std::move(some).error());
    yielded.clear();
    std::move(some.value()).append_to(yielded);
    for (Item& e : yielded) {
      auto compiled = std::move(e).compile(params);
      // The first item that fails ends the whole list, and the items compiled before it are
      // dropped.
      if (!compiled.ok()) return base::err(std::move(compiled).error());
      out.push_back(std::move(compiled).value());
    }
  }
  return out;
}

template <class Out, class In>
Compiled<Task> compile_function_task(In e, const Params& params) {
  // Only the input is evaluated here; the path and the output expression are moved over unchanged,
  // and the output is compiled later by Task::compile_output.
  auto input = compile_input(std::move(e.input), params);
  if (!input.ok()) return base::err(std::move(input).error());
  Out out;
  out.path = std::move(e.path);
  out.input = std::move(input).value();
  out.output = std::move(e.output);
  return Task{std::move(out)};
}

Compiled<Task> compile_vector_completion(VectorCompletionTaskExpression e, const Params& params) {
  // Messages are compiled before responses, so when both would fail, the message error is the one
  // returned.
  auto messages = compile_list<Message>(std::move(e.messages), params);
  if (!messages.ok()) return base::err(std::move(messages).error());
  auto responses = compile_list<RichContent>(std::move(e.responses), params);
  if (!responses.ok()) return base::err(std::move(responses).error());
  return Task{VectorCompletionTask{std::move(messages).value(), std::move(responses).value(),
                                   std::move(e.output)}};
}

Compiled<Task> compile_placeholder_scalar(PlaceholderScalarFunctionTaskExpression e,
                                          const Params& params) {
  // The input schema and the output expression pass through untouched; only the input is
  // evaluated.
  auto input = compile_input(std::move(e.input), params);
  if (!input.ok()) return base::err(std::move(input).error());
  return Task{PlaceholderScalarFunctionTask{std::move(e.input_schema), std::move(input).value(),
                                            std::move(e.output)}};
}

Compiled<Task> compile_placeholder_vector(PlaceholderVectorFunctionTaskExpression e,
                                          const Params& params) {
  // The output_length, input_split and input_merge expressions are moved over unevaluated,
  // together with the schema and the output.
  auto input = compile_input(std::move(e.input), params);
  if (!input.ok()) return base::err(std::move(input).error());
  return Task{PlaceholderVectorFunctionTask{std::move(e.input_schema), std::move(e.output_length),
                                            std::move(e.input_split), std::move(e.input_merge),
                                            std::move(input).value(), std::move(e.output)}};
}

}  // namespace

Compiled<Task> TaskExpression::compile(const Params& params) && {
  // kind() is the variant's index, so each case's std::get names the alternative that is actually
  // held.
  switch (kind()) {
    case Kind::kScalarFunction:
      return compile_function_task<ScalarFunctionTask>(
          std::get<ScalarFunctionTaskExpression>(std::move(value)), params);
    case Kind::kVectorFunction:
      return compile_function_task<VectorFunctionTask>(
          std::get<VectorFunctionTaskExpression>(std::move(value)), params);
    case Kind::kVectorCompletion:
      return compile_vector_completion(std::get<VectorCompletionTaskExpression>(std::move(value)),
                                       params);
    case Kind::kPlaceholderScalarFunction:
      return compile_placeholder_scalar(
          std::get<PlaceholderScalarFunctionTaskExpression>(std::move(value)), params);
    case Kind::kPlaceholderVectorFunction:
      return compile_placeholder_vector(
          std::get<PlaceholderVectorFunctionTaskExpression>(std::move(value)), params);
  }
  // This is reached only when the index is outside the five kinds; the switch has no default, so a
  // new kind has to be added to it.
  QUORUM_FAULT("TaskExpression::compile: kind out of range");
}

Compiled<expression::params::TaskOutputOwned> Task::compile_output(
    const InputValue& input, expression::params::TaskOutput output) const {
  Params params(input);
  params.output = std::move(output);
  // this-> is needed because the parameter named output hides the member function output().
  return ex::compile_one<expression::params::TaskOutputOwned>(this->output(), params);
}

}  // namespace functions::task
