#include "src/agent/completions/message/prompt.hpp"

#include <optional>
#include <string>
#include <utility>

#include "lib/base/fault.hpp"
#include "src/content_id.hpp"

namespace agent::completions::message::prompt {
namespace {

using Role = Message::Role;

const std::optional<std::string>& name_of(const Message& m) {
  switch (m.role()) {
    case Role::kDeveloper:
      return std::get<developer_message::DeveloperMessage>(m.value).name;
    case Role::kSystem:
      return std::get<system_message::SystemMessage>(m.value).name;
    case Role::kUser:
      return std::get<user_message::UserMessage>(m.value).name;
    case Role::kAssistant:
    case Role::kTool:
      break;
  }
  QUORUM_FAULT("prompt: only developer, system and user messages carry a merged name");
}

// Appends `later`'s content to `kept` and gives `kept` the later name while
// it has none. Requires: is_chain(kept, later).
template <class M>
void merge_into(M& kept, const M& later) {
  kept.content.push(later.content);
  if (!kept.name) kept.name = later.name;
}

void merge(Message& kept, const Message& later) {
  switch (kept.role()) {
    case Role::kDeveloper:
      return merge_into(std::get<developer_message::DeveloperMessage>(kept.value),
                        std::get<developer_message::DeveloperMessage>(later.value));
    case Role::kSystem:
      return merge_into(std::get<system_message::SystemMessage>(kept.value),
                        std::get<system_message::SystemMessage>(later.value));
    case Role::kUser:
      return merge_into(std::get<user_message::UserMessage>(kept.value),
                        std::get<user_message::UserMessage>(later.value));
    case Role::kAssistant:
    case Role::kTool:
      break;
  }
  QUORUM_FAULT("prompt: assistant and tool messages never merge");
}

bool has_chain(const std::vector<Message>& prompt) {
  for (size_t i = 1; i < prompt.size(); ++i) {
    if (is_chain(prompt[i - 1], prompt[i])) return true;
  }
  return false;
}

void prepare_each(std::vector<Message>& prompt) {
  for (Message& m : prompt) m.prepare();
}

}  // namespace

bool is_chain(const Message& earlier, const Message& later) {
  if (earlier.role() != later.role()) return false;
  if (earlier.role() == Role::kAssistant || earlier.role() == Role::kTool) return false;
  const auto& a = name_of(earlier);
  const auto& b = name_of(later);
  return !(a && b && !a->empty() && !b->empty() && *a != *b);
}

void prepare(std::vector<Message>& prompt) {
  // Each rebuild leaves fewer messages, so this ends; in fact after one: a
  // merged name only goes from absent to present, so the rebuilt list has no
  // chain left, and the second pass only brings merged contents back to
  // canonical form.
  for (;;) {
    prepare_each(prompt);
    if (!has_chain(prompt)) return;
    std::vector<Message> merged;
    merged.reserve(prompt.size());
    for (Message& m : prompt) {
      if (!merged.empty() && is_chain(merged.back(), m)) {
        merge(merged.back(), m);
      } else {
        merged.push_back(std::move(m));
      }
    }
    prompt = std::move(merged);
  }
}

std::string id(const std::vector<Message>& prompt) { return content_id::of_json(prompt); }

}  // namespace agent::completions::message::prompt
