// The modality coverage check: every media kind that an input schema
// declares must reach at least one compiled vector completion task as a
// content part (a task that turns an image into text loses it).
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "src/agent/completions/message/message.hpp"
#include "src/agent/completions/message/rich_content/rich_content.hpp"
#include "src/functions/check/check_result.hpp"
#include "src/functions/expression/input_schema.hpp"

namespace functions::check::check_modalities {

// ORDER Modality: image, audio, video, file; the flags, the names in the
// message and the part-kind mapping follow it.
enum class Modality : uint8_t { kImage, kAudio, kVideo, kFile };
using Modalities = std::array<bool, 4>;

// Sets the flag of every media kind in the schema (through array items,
// object properties and anyOf members).
void collect_schema_modalities(const expression::input_schema::InputSchema& schema,
                               Modalities& flags);

// Sets the flag of every media part kind in a compiled vector completion
// task: the part lists of its user, assistant and tool messages and of its
// responses ("image_url" image, "input_audio" audio, "input_video" and
// "video_url" video, "file" file). Developer and system messages carry text
// only; plain strings contribute nothing.
void collect_task_modalities(
    const std::vector<agent::completions::message::Message>& messages,
    const std::vector<agent::completions::message::rich_content::RichContent>& responses,
    Modalities& flags);

// Fails, with `code` first, naming every kind (in the fixed order, joined by
// ", ") whose schema flag is set and task flag is clear.
CheckResult<> check_modality_coverage(const Modalities& schema, const Modalities& tasks,
                                      std::string_view code);

}  // namespace functions::check::check_modalities
