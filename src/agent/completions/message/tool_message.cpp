#include "src/agent/completions/message/tool_message.hpp"

#include "lib/record/random.hpp"

namespace agent::completions::message::tool_message {

}  // namespace agent::completions::message::tool_message
