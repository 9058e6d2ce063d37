#include "src/agent/completions/message/assistant_message_expression.hpp"

#include "lib/record/random.hpp"

namespace agent::completions::message::assistant_message {

}  // namespace agent::completions::message::assistant_message
