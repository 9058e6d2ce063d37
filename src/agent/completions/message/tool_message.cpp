#include "src/agent/completions/message/tool_message.hpp"

#include "lib/record/random.hpp"

namespace agent::completions::message::tool_message {

rng::BuildResult<ToolMessage> ToolMessage::random(rng::Unstructured& u) {
  return record::random_from_table<ToolMessage>(u);
}

}  // namespace agent::completions::message::tool_message

template struct record::Traits<agent::completions::message::tool_message::ToolMessage>;
