/*
 * Dispatches a schema node to the generator of its kind and steps that generator. Boolean, image
 * and video are produced here from a bare cycle; every other kind is produced by its own module.
 * Composite kinds pass the caller's optional::Counts down to their children, while the
 * two-argument overload starts with fresh counts.
 */
#include "src/functions/check/example_inputs/multi.hpp"

#include "src/functions/check/example_inputs/string.hpp"

namespace functions::check::example_inputs::multi {

using namespace expression::input_schema;
using agent::completions::message::rich_content::ImageUrlDetail;
using agent::completions::message::rich_content::RichContentPart;
using expression::input_value::InputValue;

namespace {

InputValue boolean_value(uint32_t entry) { return InputValue{entry == 0}; }

InputValue image_value(uint32_t entry, Rng& g) {
  RichContentPart::ImageUrl part;
  part.image_url.url = string::random_string(g);
  // Entry 0 leaves the detail out; 1 to 3 are the levels in declared order.
  if (entry > 0) part.image_url.detail = static_cast<ImageUrlDetail>(entry - 1);
  return {RichContentPart{std::move(part)}};
}

InputValue video_value(uint32_t entry, Rng& g) {
  agent::completions::message::rich_content::VideoUrl body{string::random_string(g)};
  // Both variants carry the same body; only the part type differs.
  if (entry == 0) return {RichContentPart{RichContentPart::VideoUrl{std::move(body)}}};
  return {RichContentPart{RichContentPart::InputVideo{std::move(body)}}};
}

}  // namespace

// The lambda takes each alternative by reference, so stepping advances the generator stored in the
// variant. The three inline kinds always return a value because their cycles always have an entry.
std::optional<InputValue> Generator::next() {
  return std::visit(
      [](auto& kind) -> std::optional<InputValue> {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, Boolean>) {
          return boolean_value(*kind.cycle.next());
        } else if constexpr (std::is_same_v<K, Image>) {
          const uint32_t entry = *kind.cycle.next();
          return image_value(entry, kind.cycle.rng);
        } else if constexpr (std::is_same_v<K, Video>) {
          const uint32_t entry = *kind.cycle.next();
          return video_value(entry, kind.cycle.rng);
        } else {
          return kind.next();
        }
      },
      kinds_);
}

Generator generate(const InputSchema& schema, Rng g, optional::Counts& counts) {
  // ORDER InputSchemaKind
  switch (schema.kind()) {
    case InputSchema::Kind::kAnyOf:
      return Generator(
          any_of::generate(std::get<AnyOfInputSchema>(schema.value), std::move(g), counts));
    case InputSchema::Kind::kObject:
      return Generator(
          object::generate(std::get<ObjectInputSchema>(schema.value), std::move(g), counts));
    case InputSchema::Kind::kArray:
      return Generator(
          array::generate(std::get<ArrayInputSchema>(schema.value), std::move(g), counts));
    case InputSchema::Kind::kString:
      return Generator(string::generate(std::get<StringInputSchema>(schema.value), std::move(g)));
    case InputSchema::Kind::kInteger:
      return Generator(integer::generate(std::get<IntegerInputSchema>(schema.value), std::move(g)));
    case InputSchema::Kind::kNumber:
      return Generator(number::generate(std::get<NumberInputSchema>(schema.value), std::move(g)));
    case InputSchema::Kind::kBoolean:
      // The cycle sizes are the variant counts: 2 booleans, 4 image details (absent plus three
      // levels) and 2 video part types.
      return Generator(Boolean{Cycle(2, std::move(g))});
    case InputSchema::Kind::kImage:
      return Generator(Image{Cycle(4, std::move(g))});
    case InputSchema::Kind::kAudio:
      return Generator(audio::Generator(std::move(g)));
    case InputSchema::Kind::kVideo:
      return Generator(Video{Cycle(2, std::move(g))});
    case InputSchema::Kind::kFile:
      return Generator(file::generate(std::move(g)));
  }
  // Reached only for a kind value outside the enum.
  QUORUM_FAULT("unknown input schema kind");
}

// Counts made here are used by this call alone and are not shared with any other top-level
// generate call.
Generator generate(const InputSchema& schema, Rng g) {
  optional::Counts counts;
  return multi::generate(schema, std::move(g), counts);
}

}  // namespace functions::check::example_inputs::multi
