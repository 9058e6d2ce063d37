/*
 * Gathers the media kinds an input schema declares and the media kinds a compiled task's messages
 * and responses carry, as four flags indexed by Modality, then compares the two arrays. Both
 * collectors only set flags and never clear them, so a caller can run them over several schemas or
 * tasks into one array and call check_modality_coverage once at the end. The schema walk recurses
 * through arrays, objects and anyOf members; the task walk reads only the part lists of rich
 * content.
 */
#include "src/functions/check/check_modalities.hpp"

#include <string>

namespace functions::check::check_modalities {

using agent::completions::message::Message;
using agent::completions::message::rich_content::RichContent;
using agent::completions::message::rich_content::RichContentPart;
using expression::input_schema::InputSchema;

namespace {

// ORDER Modality
constexpr std::string_view kNames[] = {"image", "audio", "video", "file"};

// Indexes by the enum's underlying value, so the Modality order must match both the array
// positions and kNames.
void set(Modalities& flags, Modality m) { flags[static_cast<size_t>(m)] = true; }

void collect_content(const RichContent& content, Modalities& flags) {
  // Plain text content has no parts and so no media; only part lists are scanned.
  if (content.is_text()) return;
  for (const auto& part : content.as_parts()) {
    switch (part.kind()) {
      case RichContentPart::Kind::kText:
        break;
      case RichContentPart::Kind::kImageUrl:
        set(flags, Modality::kImage);
        break;
      case RichContentPart::Kind::kInputAudio:
        set(flags, Modality::kAudio);
        break;
      case RichContentPart::Kind::kInputVideo:
      // Both video part kinds set the one video flag.
      case RichContentPart::Kind::kVideoUrl:
        set(flags, Modality::kVideo);
        break;
      case RichContentPart::Kind::kFile:
        set(flags, Modality::kFile);
        break;
    }
  }
}

}  // namespace

void collect_schema_modalities(const InputSchema& schema, Modalities& flags) {
  using namespace expression::input_schema;
  std::visit(
      [&flags](const auto& s) {
        using S = std::decay_t<decltype(s)>;
        // Recursion follows the schema's own nesting; a schema kind not named in this chain sets
        // no flag.
        if constexpr (std::is_same_v<S, ArrayInputSchema>) {
          collect_schema_modalities(*s.items, flags);
        } else if constexpr (std::is_same_v<S, ObjectInputSchema>) {
          for (const auto& [name, property] : s.properties.entries) {
            collect_schema_modalities(property, flags);
          }
        } else if constexpr (std::is_same_v<S, AnyOfInputSchema>) {
          for (const auto& member : s.any_of) collect_schema_modalities(member, flags);
        } else if constexpr (std::is_same_v<S, ImageInputSchema>) {
          set(flags, Modality::kImage);
        } else if constexpr (std::is_same_v<S, AudioInputSchema>) {
          set(flags, Modality::kAudio);
        } else if constexpr (std::is_same_v<S, VideoInputSchema>) {
          set(flags, Modality::kVideo);
        } else if constexpr (std::is_same_v<S, FileInputSchema>) {
          set(flags, Modality::kFile);
        }
      },
      schema.value);
}

void collect_task_modalities(const std::vector<Message>& messages,
                             const std::vector<RichContent>& responses, Modalities& flags) {
  for (const auto& message : messages) {
    // Each content-carrying role reads its message through std::get, which relies on role()
    // agreeing with the alternative held in value.
    switch (message.role()) {
      case Message::Role::kDeveloper:
      case Message::Role::kSystem:
        break;
      case Message::Role::kUser:
        collect_content(
            std::get<agent::completions::message::user_message::UserMessage>(message.value).content,
            flags);
        break;
      case Message::Role::kAssistant: {
        const auto& content =
            std::get<agent::completions::message::assistant_message::AssistantMessage>(
                message.value)
                .content;
        // Assistant content is optional; absent content adds nothing.
        if (content) collect_content(*content, flags);
        break;
      }
      case Message::Role::kTool:
        collect_content(
            std::get<agent::completions::message::tool_message::ToolMessage>(message.value).content,
            flags);
        break;
    }
  }
  // Responses are scanned like messages, so media found only in a response still counts as
  // covered.
  for (const auto& response : responses) collect_content(response, flags);
}

CheckResult<> check_modality_coverage(const Modalities& schema, const Modalities& tasks,
                                      std::string_view code) {
  std::string missing;
  for (size_t i = 0; i < schema.size(); ++i) {
    // A kind is missing only when the schema declares it and no task carries it; kinds that tasks
    // carry but the schema lacks are ignored.
    if (!schema[i] || tasks[i]) continue;
    // Example: schema {image, video} against tasks {video} gives "image"; against no task kinds it
    // gives "image, video".
    if (!missing.empty()) missing += ", ";
    missing += kNames[i];
  }
  if (missing.empty()) return passed();
  return fail(
      "{}: input_schema declares multimodal type(s) [{}] but no compiled task contains content "
      "parts of that type \u2014 tasks must use multimodal input, not convert it to text with "
      "str()",
      {code, missing});
}

}  // namespace functions::check::check_modalities
