// InputSchema: the schema language in which a function describes its input.
//
// Eleven kinds, in declared order (ORDER InputSchemaKind: the variant, the
// reader's attempts and the random kind draw follow it): any-of, object,
// array, string, integer, number, boolean, image, audio, video, file. There is
// no outer tag: the reader buffers the value and tries the kinds in that
// order, the first that reads winning; when none does the text is "data did
// not match any variant of untagged enum InputSchema". Every kind but any-of
// carries its own one-value "type" tag, so at most one of them can match;
// any-of is tried first and ignores every key but "anyOf".
//
// Writers (Python and compact JSON): any-of as {"anyOf": [...]}; every other
// kind "type" first, then "description" when present, then its own fields in
// declared order, absent optional fields left out.
//
// Ownership: a schema is a plain owned tree (copies are deep, property order
// kept). The model enforces no consistency between fields: minItems above
// maxItems, minimum above maximum, required names that are not properties and
// an empty enum are all kept as read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/record/record.hpp"

namespace functions::expression::input_value {
struct InputValue;
}

namespace functions::expression::input_schema {

struct InputSchema;

struct AnyOfInputSchema {
  std::vector<InputSchema> any_of;

  static constexpr std::string_view record_name = "AnyOfInputSchema";
  static constexpr bool random_guard = true;
  static constexpr auto fields = record::fields(record::field<&AnyOfInputSchema::any_of>("anyOf"));
};

struct ObjectInputSchema {
  record::Tag<"object"> type;
  std::optional<std::string> description;
  record::Map<InputSchema> properties;
  std::optional<std::vector<std::string>> required;

  static constexpr std::string_view record_name = "ObjectInputSchema";
  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&ObjectInputSchema::type>("type"),
                     record::field<&ObjectInputSchema::description>("description"),
                     record::field<&ObjectInputSchema::properties>("properties"),
                     record::field<&ObjectInputSchema::required>("required"));
};

struct ArrayInputSchema {
  record::Tag<"array"> type;
  std::optional<std::string> description;
  std::optional<uint64_t> min_items;
  std::optional<uint64_t> max_items;
  record::Box<InputSchema> items;

  static constexpr std::string_view record_name = "ArrayInputSchema";
  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&ArrayInputSchema::type>("type"),
                     record::field<&ArrayInputSchema::description>("description"),
                     record::field<&ArrayInputSchema::min_items>("minItems"),
                     record::field<&ArrayInputSchema::max_items>("maxItems"),
                     record::field<&ArrayInputSchema::items>("items"));
};

struct StringInputSchema {
  record::Tag<"string"> type;
  std::optional<std::string> description;
  std::optional<std::vector<std::string>> enum_;

  static constexpr std::string_view record_name = "StringInputSchema";
  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&StringInputSchema::type>("type"),
                     record::field<&StringInputSchema::description>("description"),
                     record::field<&StringInputSchema::enum_>("enum"));
};

struct IntegerInputSchema {
  record::Tag<"integer"> type;
  std::optional<std::string> description;
  std::optional<int64_t> minimum;
  std::optional<int64_t> maximum;

  static constexpr std::string_view record_name = "IntegerInputSchema";
  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&IntegerInputSchema::type>("type"),
                     record::field<&IntegerInputSchema::description>("description"),
                     record::field<&IntegerInputSchema::minimum>("minimum"),
                     record::field<&IntegerInputSchema::maximum>("maximum"));
};

// Bounds are any floats, non-finite ones included, stored as read; an integer
// bound is read as the nearest float.
struct NumberInputSchema {
  record::Tag<"number"> type;
  std::optional<std::string> description;
  std::optional<double> minimum;
  std::optional<double> maximum;

  static constexpr std::string_view record_name = "NumberInputSchema";
  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&NumberInputSchema::type>("type"),
                     record::field<&NumberInputSchema::description>("description"),
                     record::field<&NumberInputSchema::minimum>("minimum"),
                     record::field<&NumberInputSchema::maximum>("maximum"));
};

// The kinds with nothing but their tag and an optional description.
template <record::FixedText Type>
struct DescribedInputSchema {
  record::Tag<Type> type;
  std::optional<std::string> description;

  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&DescribedInputSchema::type>("type"),
                     record::field<&DescribedInputSchema::description>("description"));
};

struct BooleanInputSchema : DescribedInputSchema<"boolean"> {
  static constexpr std::string_view record_name = "BooleanInputSchema";
};
struct ImageInputSchema : DescribedInputSchema<"image"> {
  static constexpr std::string_view record_name = "ImageInputSchema";
};
struct AudioInputSchema : DescribedInputSchema<"audio"> {
  static constexpr std::string_view record_name = "AudioInputSchema";
};
struct VideoInputSchema : DescribedInputSchema<"video"> {
  static constexpr std::string_view record_name = "VideoInputSchema";
};
struct FileInputSchema : DescribedInputSchema<"file"> {
  static constexpr std::string_view record_name = "FileInputSchema";
};

struct InputSchema {
  // ORDER InputSchemaKind
  enum class Kind : uint8_t {
    kAnyOf,
    kObject,
    kArray,
    kString,
    kInteger,
    kNumber,
    kBoolean,
    kImage,
    kAudio,
    kVideo,
    kFile,
  };
  static constexpr uint32_t kKindCount = 11;

  std::variant<AnyOfInputSchema, ObjectInputSchema, ArrayInputSchema, StringInputSchema,
               IntegerInputSchema, NumberInputSchema, BooleanInputSchema, ImageInputSchema,
               AudioInputSchema, VideoInputSchema, FileInputSchema>
      value;

  static constexpr auto union_form = record::untagged<kKindCount>("InputSchema");
  static constexpr bool random_guard = true;

  Kind kind() const { return static_cast<Kind>(value.index()); }

  // A deep copy (schemas are plain values; this names the intent).
  InputSchema clone() const { return *this; }

  // Whether `value` satisfies this schema. Never fails, changes nothing.
  bool validate_input(const input_value::InputValue& value) const;
};

}  // namespace functions::expression::input_schema
