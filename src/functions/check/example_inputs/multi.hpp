// The example input generator of one schema node: an endless, seeded
// iterator of values that walks through the characteristic values of the
// node's kind (see each kind's header).
//
// Ownership: a generator owns its children, schedules and random generators
// and borrows texts (enum values, property names) from its schema.
// Requires: the schema outlives the generator.
#pragma once

#include <optional>
#include <variant>

#include "src/functions/check/example_inputs/any_of.hpp"
#include "src/functions/check/example_inputs/array.hpp"
#include "src/functions/check/example_inputs/audio.hpp"
#include "src/functions/check/example_inputs/file.hpp"
#include "src/functions/check/example_inputs/integer.hpp"
#include "src/functions/check/example_inputs/number.hpp"
#include "src/functions/check/example_inputs/object.hpp"
#include "src/functions/check/example_inputs/optional.hpp"
#include "src/functions/check/example_inputs/schedule.hpp"
#include "src/functions/check/example_inputs/string.hpp"
#include "src/functions/expression/input_schema.hpp"
#include "src/functions/expression/input_value.hpp"

namespace functions::check::example_inputs::multi {

// The kinds held here rather than in their own generator: boolean (0 true,
// 1 false), image (a random url; detail 0 absent, 1 "auto", 2 "low", 3
// "high") and video (a random url; 0 a "video_url" part, 1 an
// "input_video" part).
struct Boolean {
  Cycle cycle;
};
struct Image {
  Cycle cycle;
};
struct Video {
  Cycle cycle;
};

class Generator {
 public:
  // ORDER InputSchemaKind
  using Kinds = std::variant<any_of::Generator, object::Generator, array::Generator,
                             string::Generator, integer::Generator, number::Generator, Boolean,
                             Image, audio::Generator, Video, file::Generator>;

  explicit Generator(Kinds kinds) : kinds_(std::move(kinds)) {}

  // The next example value. Only an anyOf (without members, or whose chosen
  // member gives nothing), a string with an empty enum, and an object or
  // array holding such a required value give nothing; every other kind
  // gives a value at every step.
  std::optional<expression::input_value::InputValue> next();

 private:
  Kinds kinds_;
};

// The generator of `schema`, drawing from `g` (taken over).
// Requires: the size limits of generation (example_inputs.hpp) hold for
// `schema`; it outlives the generator.
Generator generate(const expression::input_schema::InputSchema& schema, Rng g);
Generator generate(const expression::input_schema::InputSchema& schema, Rng g,
                   optional::Counts& counts);

}  // namespace functions::check::example_inputs::multi
