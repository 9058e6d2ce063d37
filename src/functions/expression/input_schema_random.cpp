// The random constructors of the input schema kinds.
//
// Draw order is part of the contract (the same bytes give the same schema):
// InputSchema::random draws a kind among eleven; any-of then draws only its
// member list; every other kind draws, in declared field order, an ignored
// 32-bit number for its one-value tag, an optional description and its own
// fields. Each constructor runs under its type's recursion guard; an
// exhausted buffer gives {"anyOf": []}, so construction never fails on it.
#include <utility>

#include "src/functions/expression/input_schema.hpp"
#include "src/functions/expression/random_schema_map.hpp"
#include "src/random_values.hpp"

namespace functions::expression::input_schema {
namespace {

// The one-value tag: a kind among one, drawn and discarded.
template <class Tag>
Tag draw_tag(rng::Unstructured& u) {
  (void)u.choose(1);
  return Tag{};
}

std::optional<std::string> draw_description(rng::Unstructured& u) {
  return u.optional([](rng::Unstructured& v) { return v.string(); }).value();
}

// An optional list of strings ("required", "enum").
std::optional<std::vector<std::string>> draw_names(rng::Unstructured& u) {
  return u
      .optional([](rng::Unstructured& v) {
        return v.list([](rng::Unstructured& w) { return w.string(); });
      })
      .value();
}

template <class T>
rng::BuildResult<T> described(rng::Unstructured& u) {
  return rng::with_recursion_guard<T>(u, [&]() -> rng::BuildResult<T> {
    T out;
    out.type = draw_tag<decltype(out.type)>(u);
    out.description = draw_description(u);
    return out;
  });
}

template <class Alt>
rng::BuildResult<InputSchema> wrap(rng::BuildResult<Alt> r) {
  if (!r.ok()) return base::err(r.error());
  return InputSchema{std::move(r).value()};
}

}  // namespace

rng::BuildResult<AnyOfInputSchema> AnyOfInputSchema::random(rng::Unstructured& u) {
  return rng::with_recursion_guard<AnyOfInputSchema>(
      u, [&]() -> rng::BuildResult<AnyOfInputSchema> {
        auto members = u.list([](rng::Unstructured& v) { return InputSchema::random(v); });
        if (!members.ok()) return base::err(members.error());
        return AnyOfInputSchema{std::move(members).value()};
      });
}

rng::BuildResult<ObjectInputSchema> ObjectInputSchema::random(rng::Unstructured& u) {
  return rng::with_recursion_guard<ObjectInputSchema>(
      u, [&]() -> rng::BuildResult<ObjectInputSchema> {
        ObjectInputSchema out;
        out.type = draw_tag<ObjectInputSchemaType>(u);
        out.description = draw_description(u);
        auto properties = random_values::random_schema_map(u);
        if (!properties.ok()) return base::err(properties.error());
        out.properties = std::move(properties).value();
        out.required = draw_names(u);
        return out;
      });
}

rng::BuildResult<ArrayInputSchema> ArrayInputSchema::random(rng::Unstructured& u) {
  return rng::with_recursion_guard<ArrayInputSchema>(
      u, [&]() -> rng::BuildResult<ArrayInputSchema> {
        ArrayInputSchema out;
        out.type = draw_tag<ArrayInputSchemaType>(u);
        out.description = draw_description(u);
        auto min_items = random_values::random_optional_u64(u);
        if (!min_items.ok()) return base::err(min_items.error());
        out.min_items = min_items.value();
        auto max_items = random_values::random_optional_u64(u);
        if (!max_items.ok()) return base::err(max_items.error());
        out.max_items = max_items.value();
        auto items = InputSchema::random(u);
        if (!items.ok()) return base::err(items.error());
        out.items = record::Box<InputSchema>(std::move(items).value());
        return out;
      });
}

rng::BuildResult<StringInputSchema> StringInputSchema::random(rng::Unstructured& u) {
  return rng::with_recursion_guard<StringInputSchema>(
      u, [&]() -> rng::BuildResult<StringInputSchema> {
        StringInputSchema out;
        out.type = draw_tag<StringInputSchemaType>(u);
        out.description = draw_description(u);
        out.enum_ = draw_names(u);
        return out;
      });
}

rng::BuildResult<IntegerInputSchema> IntegerInputSchema::random(rng::Unstructured& u) {
  return rng::with_recursion_guard<IntegerInputSchema>(
      u, [&]() -> rng::BuildResult<IntegerInputSchema> {
        IntegerInputSchema out;
        out.type = draw_tag<IntegerInputSchemaType>(u);
        out.description = draw_description(u);
        auto minimum = random_values::random_optional_i64(u);
        if (!minimum.ok()) return base::err(minimum.error());
        out.minimum = minimum.value();
        auto maximum = random_values::random_optional_i64(u);
        if (!maximum.ok()) return base::err(maximum.error());
        out.maximum = maximum.value();
        return out;
      });
}

rng::BuildResult<NumberInputSchema> NumberInputSchema::random(rng::Unstructured& u) {
  return rng::with_recursion_guard<NumberInputSchema>(
      u, [&]() -> rng::BuildResult<NumberInputSchema> {
        NumberInputSchema out;
        out.type = draw_tag<NumberInputSchemaType>(u);
        out.description = draw_description(u);
        auto bound = [](rng::Unstructured& v) { return static_cast<double>(v.f32()); };
        out.minimum = u.optional(bound).value();
        out.maximum = u.optional(bound).value();
        return out;
      });
}

rng::BuildResult<BooleanInputSchema> BooleanInputSchema::random(rng::Unstructured& u) {
  return described<BooleanInputSchema>(u);
}
rng::BuildResult<ImageInputSchema> ImageInputSchema::random(rng::Unstructured& u) {
  return described<ImageInputSchema>(u);
}
rng::BuildResult<AudioInputSchema> AudioInputSchema::random(rng::Unstructured& u) {
  return described<AudioInputSchema>(u);
}
rng::BuildResult<VideoInputSchema> VideoInputSchema::random(rng::Unstructured& u) {
  return described<VideoInputSchema>(u);
}
rng::BuildResult<FileInputSchema> FileInputSchema::random(rng::Unstructured& u) {
  return described<FileInputSchema>(u);
}

rng::BuildResult<InputSchema> InputSchema::random(rng::Unstructured& u) {
  return rng::with_recursion_guard<InputSchema>(u, [&]() -> rng::BuildResult<InputSchema> {
    switch (static_cast<Kind>(u.choose(kKindCount))) {
      case Kind::kAnyOf:
        return wrap(AnyOfInputSchema::random(u));
      case Kind::kObject:
        return wrap(ObjectInputSchema::random(u));
      case Kind::kArray:
        return wrap(ArrayInputSchema::random(u));
      case Kind::kString:
        return wrap(StringInputSchema::random(u));
      case Kind::kInteger:
        return wrap(IntegerInputSchema::random(u));
      case Kind::kNumber:
        return wrap(NumberInputSchema::random(u));
      case Kind::kBoolean:
        return wrap(BooleanInputSchema::random(u));
      case Kind::kImage:
        return wrap(ImageInputSchema::random(u));
      case Kind::kAudio:
        return wrap(AudioInputSchema::random(u));
      case Kind::kVideo:
        return wrap(VideoInputSchema::random(u));
      case Kind::kFile:
        return wrap(FileInputSchema::random(u));
    }
    QUORUM_FAULT("InputSchema::random: kind out of range");
  });
}

}  // namespace functions::expression::input_schema

namespace random_values {

rng::BuildResult<record::Map<functions::expression::input_schema::InputSchema>> random_schema_map(
    rng::Unstructured& u) {
  using functions::expression::input_schema::InputSchema;
  record::Map<InputSchema> out;
  while (u.boolean()) {
    std::string key = u.string();
    auto schema = InputSchema::random(u);
    if (!schema.ok()) return base::err(schema.error());
    out.set(std::move(key), std::move(schema).value());
  }
  return out;
}

}  // namespace random_values
