/*
 * Canonicalises a chat message by dispatching on its held kind: assistant runs its own prepare,
 * tool prepares only its content, and developer, system and user prepare content and drop an empty
 * name.
 */
#include "src/agent/completions/message/message.hpp"

#include <optional>
#include <string>

namespace agent::completions::message {
namespace {

void drop_empty(std::optional<std::string>& name) {
  if (name && name->empty()) name.reset();
}

}  // namespace

void Message::prepare() {
  std::visit(
      [](auto& m) {
        using M = std::remove_cvref_t<decltype(m)>;
        if constexpr (std::is_same_v<M, assistant_message::AssistantMessage>) {
          m.prepare();
        } else if constexpr (std::is_same_v<M, tool_message::ToolMessage>) {
          m.content.prepare();
        } else {
          m.content.prepare();
          drop_empty(m.name);
        }
      },
      value);
}

}  // namespace agent::completions::message
