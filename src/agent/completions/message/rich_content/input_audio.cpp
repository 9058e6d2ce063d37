#include "src/agent/completions/message/rich_content/input_audio.hpp"

#include "lib/record/random.hpp"

namespace agent::completions::message::rich_content {

}  // namespace agent::completions::message::rich_content
