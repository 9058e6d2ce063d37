/*
 * Merges streamed tool-call fragments and puts assistant messages in canonical form. Fragments of
 * one call are folded together by push, with the whole fragment handing its function part to the
 * function fragment's push, and the merged fragment becomes a complete call through
 * AssistantToolCall::from. AssistantMessage::prepare then drops empty texts, blank calls and empty
 * content.
 */
#include "src/agent/completions/message/assistant_message.hpp"

#include <algorithm>

namespace agent::completions::message::assistant_message {
namespace {

// Only a present but empty text is cleared; an absent one stays absent and a non-empty one is
// kept.
void drop_if_empty(std::optional<std::string>& text) {
  if (text && text->empty()) text.reset();
}

}  // namespace

AssistantToolCall AssistantToolCall::from(AssistantToolCallDelta delta) {
  // Starting from the all-empty call makes each absent part the empty text: a fragment holding
  // only id "c1" yields {id "c1", name "", arguments ""}.
  AssistantToolCall out = function_call({}, {}, {});
  auto& call = std::get<Function>(out.value);
  if (delta.id) call.id = std::move(*delta.id);
  if (delta.function) {
    if (delta.function->name) call.function.name = std::move(*delta.function->name);
    if (delta.function->arguments) {
      call.function.arguments = std::move(*delta.function->arguments);
    }
  }
  return out;
}

void AssistantMessage::prepare() {
  if (content) {
    content->prepare();
    if (content->is_empty()) content.reset();
  }
  drop_if_empty(name);
  drop_if_empty(refusal);
  if (tool_calls) {
    auto blank = [](const AssistantToolCall& call) {
      const auto& f = call.function();
      return f.id.empty() && f.function.name.empty() && f.function.arguments.empty();
    };
    // Erase-remove keeps the surviving calls in order; a call with any non-empty text survives.
    tool_calls->erase(std::remove_if(tool_calls->begin(), tool_calls->end(), blank),
                      tool_calls->end());
    if (tool_calls->empty()) tool_calls.reset();
  }
  drop_if_empty(reasoning);
}

void AssistantToolCallFunctionDelta::push(const AssistantToolCallFunctionDelta& later) {
  if (!name) name = later.name;
  if (!later.arguments) return;
  // Example: arguments "{\"a\"" then ":1}" merge to "{\"a\":1}".
  if (arguments) {
    *arguments += *later.arguments;
  } else {
    arguments = later.arguments;
  }
}

void AssistantToolCallDelta::push(const AssistantToolCallDelta& later) {
  if (!type) type = later.type;
  if (!id) id = later.id;
  if (!later.function) return;
  if (function) {
    function->push(*later.function);
  } else {
    function = later.function;
  }
}

}  // namespace agent::completions::message::assistant_message
