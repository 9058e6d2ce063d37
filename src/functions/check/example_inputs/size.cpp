/*
 * Estimates, from the schema alone, how many generators, schedule entries and input bytes a
 * generator tree would need, walking the schema in the shape its generators take. Every sum and
 * product saturates, so an enormous schema gives 2^64 - 1 rather than a wrapped small value. Leaf
 * and anyOf entry counts come from the shared Counts table.
 */
#include "src/functions/check/example_inputs/size.hpp"

#include <algorithm>

#include "src/functions/check/example_inputs/array.hpp"
#include "src/functions/check/example_inputs/object.hpp"
#include "src/functions/check/example_inputs/saturating.hpp"

namespace functions::check::example_inputs {

using namespace expression::input_schema;

namespace {

// A value's own share of an input: its node in the tree and its container
// entry. Generated texts are at most 32 bytes; a media part holds at most
// four of them.
constexpr uint64_t kValueBytes = 32;
constexpr uint64_t kTextBytes = 32;
// A media part is charged four texts plus one value overhead: 4 * 32 + 32 = 160 bytes.
constexpr uint64_t kPartBytes = 4 * kTextBytes + kValueBytes;

// A leaf is one generator with one schedule of `entries` entries.
GeneratorSize leaf(uint64_t entries, uint64_t bytes) { return {1, entries, bytes}; }

}  // namespace

GeneratorSize generator_size(const InputSchema& schema, optional::Counts& counts) {
  // ORDER InputSchemaKind
  switch (schema.kind()) {
    case InputSchema::Kind::kAnyOf: {
      // The anyOf node's own schedule takes its full count. Members' generators and entries add
      // up, but one input holds a single member, so bytes take the largest.
      GeneratorSize out{1, counts.of(schema), 0};
      for (const auto& member : std::get<AnyOfInputSchema>(schema.value).any_of) {
        const GeneratorSize m = generator_size(member, counts);
        out.generators = saturating_add(out.generators, m.generators);
        out.schedule_entries = saturating_add(out.schedule_entries, m.schedule_entries);
        out.input_bytes = std::max(out.input_bytes, m.input_bytes);
      }
      return out;
    }
    case InputSchema::Kind::kObject: {
      const auto& object = std::get<ObjectInputSchema>(schema.value);
      // Starts at one generator and one value overhead; each property then adds its key's length
      // and its value's bytes.
      GeneratorSize out{1, 0, kValueBytes};
      for (const auto& [name, property] : object.properties.entries) {
        const GeneratorSize p = generator_size(property, counts);
        out.generators = saturating_add(out.generators, p.generators);
        out.schedule_entries = saturating_add(out.schedule_entries, p.schedule_entries);
        out.input_bytes =
            saturating_add(out.input_bytes, saturating_add(name.size(), p.input_bytes));
        // An optional property adds its Source as one more generator, with a schedule of twice the
        // property's count, as optional::generate builds it.
        if (!object::is_required(object, name)) {
          out.generators = saturating_add(out.generators, 1);
          out.schedule_entries =
              saturating_add(out.schedule_entries, saturating_mul(counts.of(property), 2));
        }
      }
      return out;
    }
    case InputSchema::Kind::kArray: {
      const auto& array = std::get<ArrayInputSchema>(schema.value);
      const auto lengths = array::distinct_lengths(array.min_items, array.max_items);
      const GeneratorSize item = generator_size(*array.items, counts);
      uint64_t positions = 0;
      uint64_t longest = 0;
      // Each distinct length builds its own positions, so positions sums the lengths, while bytes
      // use only the longest. Lengths 0, 2 and 5 give 7 item subtrees and 5 item byte bounds.
      for (uint64_t length : lengths) {
        positions = saturating_add(positions, length);
        longest = std::max(longest, length);
      }
      return {saturating_add(1, saturating_mul(positions, item.generators)),
              saturating_add(lengths.size(), saturating_mul(positions, item.schedule_entries)),
              saturating_add(kValueBytes, saturating_mul(longest, item.input_bytes))};
    }
    case InputSchema::Kind::kString: {
      const auto& string = std::get<StringInputSchema>(schema.value);
      // Without an enum, the two variants are the empty text and a random text of at most 32
      // bytes.
      if (!string.enum_) return leaf(2, kValueBytes + kTextBytes);
      uint64_t longest = 0;
      for (const auto& text : *string.enum_) longest = std::max<uint64_t>(longest, text.size());
      return leaf(string.enum_->size(), saturating_add(kValueBytes, longest));
    }
    case InputSchema::Kind::kInteger:
    case InputSchema::Kind::kNumber:
    case InputSchema::Kind::kBoolean:
      return leaf(counts.of(schema), kValueBytes);
    case InputSchema::Kind::kImage:
    case InputSchema::Kind::kAudio:
    case InputSchema::Kind::kVideo:
    case InputSchema::Kind::kFile:
      return leaf(counts.of(schema), kPartBytes);
  }
  return {};
}

}  // namespace functions::check::example_inputs
