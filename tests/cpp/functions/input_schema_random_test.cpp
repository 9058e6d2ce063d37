#include <cmath>
#include <cstring>
#include <vector>

#include "lib/rand/unstructured.hpp"
#include "src/functions/expression/input_schema.hpp"
#include "src/functions/expression/input_value.hpp"
#include "src/functions/expression/random_schema_map.hpp"
#include "src/random_values.hpp"
#include "tests/cpp/functions/test_support.hpp"

namespace {

using functions::expression::input_schema::InputSchema;
using functions::expression::input_schema::ObjectInputSchema;
using functions::expression::input_value::InputValue;
using Bytes = std::vector<uint8_t>;

void append_u32(Bytes& b, uint32_t x) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void append_f32(Bytes& b, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  append_u32(b, bits);
}

template <class T>
std::string drawn(const Bytes& bytes) {
  rng::Unstructured u(bytes);
  auto r = record::draw<T>(u);
  if (!r.ok()) return "error";
  return record::to_json(r.value());
}

TEST(RandomInputSchema, KindsAndDrawOrders) {
  EXPECT_EQ(drawn<InputSchema>({}), R"({"anyOf":[]})");
  EXPECT_EQ(drawn<InputSchema>({0xFF, 0xFF, 0xFF, 0xFF}), R"({"type":"file"})");

  // x = 2^31 picks kind 5 (number); then the tag, no description, a minimum
  // of 1.5 and a NaN maximum (written as null in JSON).
  Bytes number;
  append_u32(number, 0x80000000u);
  append_u32(number, 0);
  number.push_back(0);
  number.push_back(1);
  append_f32(number, 1.5f);
  number.push_back(1);
  append_u32(number, 0x7FC00000u);
  EXPECT_EQ(drawn<InputSchema>(number), R"({"type":"number","minimum":1.5,"maximum":null})");

  // Kind 2 (array) with minItems 5 above maxItems 2, kept as drawn; the item
  // schema starts on an empty buffer.
  Bytes array;
  append_u32(array, 0x30000000u);
  append_u32(array, 0);
  array.push_back(0);
  array.push_back(1);
  append_u32(array, 5);
  array.push_back(1);
  append_u32(array, 2);
  EXPECT_EQ(drawn<InputSchema>(array),
            R"({"type":"array","minItems":5,"maxItems":2,"items":{"anyOf":[]}})");

  // Kind 4 (integer): bounds are signed 32-bit draws.
  Bytes integer;
  append_u32(integer, 0x60000000u);
  append_u32(integer, 0);
  integer.push_back(0);
  integer.push_back(1);
  append_u32(integer, 0xFFFFFFFFu);
  integer.push_back(0);
  EXPECT_EQ(drawn<InputSchema>(integer), R"({"type":"integer","minimum":-1})");

  // Kind 3 (string): a description "d" (its length, 1 mod 4 remaining
  // bytes, taken off the end), then an enum that is present but empty.
  Bytes string;
  append_u32(string, 0x48000000u);
  append_u32(string, 0);
  string.push_back(1);
  string.push_back('d');
  string.push_back(1);
  string.push_back(0);
  string.push_back(1);
  EXPECT_EQ(drawn<InputSchema>(string), R"({"type":"string","description":"d","enum":[]})");

  // Kind 0 (any-of): members while a boolean says continue.
  Bytes any_of = {0, 0, 0, 0, 1};
  append_u32(any_of, 0xFFFFFFFFu);  // a file member: kind, tag, no description
  append_u32(any_of, 0);
  any_of.push_back(0);
  any_of.push_back(1);  // an any-of member with no members of its own
  append_u32(any_of, 0);
  any_of.push_back(0);
  any_of.push_back(0);
  EXPECT_EQ(drawn<InputSchema>(any_of), R"({"anyOf":[{"type":"file"},{"anyOf":[]}]})");
}

TEST(RandomInputSchema, ObjectSchemaDrawsFromItsTag) {
  // Tag, no description, no properties, then required ["a"]: the string's
  // length comes off the end of the buffer (1 mod 3 remaining bytes).
  Bytes bytes;
  append_u32(bytes, 0);
  bytes.push_back(0);
  bytes.push_back(0);
  bytes.push_back(1);
  bytes.push_back(1);
  bytes.push_back('a');
  bytes.push_back(0);
  bytes.push_back(1);
  EXPECT_EQ(drawn<ObjectInputSchema>(bytes),
            R"({"type":"object","properties":{},"required":["a"]})");
  EXPECT_EQ(drawn<ObjectInputSchema>({}), R"({"type":"object","properties":{}})");
}

TEST(RandomInputSchema, SchemaMapReplacesRepeatedKeysInPlace) {
  // Entries "" -> file, "" -> any-of: the second replaces the first.
  Bytes bytes = {1};
  append_u32(bytes, 0xFFFFFFFFu);
  append_u32(bytes, 0);
  bytes.push_back(0);
  bytes.push_back(1);
  append_u32(bytes, 0);
  bytes.push_back(0);
  bytes.push_back(0);
  bytes.push_back(0);  // the two keys' lengths, taken off the end: 0 and 0
  bytes.push_back(0);
  rng::Unstructured u(bytes);
  auto map = random_values::random_schema_map(u);
  ASSERT_TRUE(map.ok());
  EXPECT_EQ(record::to_json(map.value()), R"({"":{"anyOf":[]}})");
}

TEST(RandomInputSchema, AnySeedGivesAReadableSchema) {
  // Written schemas read back unchanged, whatever the bytes.
  for (uint32_t seed = 0; seed < 200; ++seed) {
    Bytes bytes(4096);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      b = static_cast<uint8_t>(x);
    }
    rng::Unstructured u(bytes);
    auto schema = record::draw<InputSchema>(u);
    ASSERT_TRUE(schema.ok()) << seed;
    std::string text = record::to_json(schema.value());
    if (text.find("null") != std::string::npos) continue;  // NaN bounds do not read back
    EXPECT_EQ(functions_test::round_trip<InputSchema>(text), text) << seed;
  }
}

TEST(RandomInputValue, DrawOrders) {
  // An exhausted buffer gives an empty text part.
  EXPECT_EQ(drawn<InputValue>({}), R"({"type":"text","text":""})");

  Bytes integer = {0};
  append_u32(integer, 0x80000000u);  // choice 2 of 5
  append_u32(integer, 0xFFFFFFFFu);
  EXPECT_EQ(drawn<InputValue>(integer), "4294967295");

  Bytes number = {0};
  append_u32(number, 0xA0000000u);  // choice 3 of 5
  append_f32(number, 1.5f);
  EXPECT_EQ(drawn<InputValue>(number), "1.5");

  // [true]: composite, array, one item (scalar, choice 4, true), end.
  Bytes array = {1, 0, 1, 0};
  append_u32(array, 0xFFFFFFFFu);
  array.push_back(1);
  array.push_back(0);
  EXPECT_EQ(drawn<InputValue>(array), "[true]");

  // {"": 0, ...}: composite, object, key "" (one byte left as its length when
  // drawn), a value, then no more entries.
  Bytes object = {1, 1, 1, 0};
  append_u32(object, 0x80000000u);
  append_u32(object, 7);
  object.push_back(0);
  object.push_back(0);  // the key's length byte: 0
  EXPECT_EQ(drawn<InputValue>(object), R"({"":7})");
}

}  // namespace

namespace {

TEST(RandomTrees, DeepestBuffersBuildWriteAndValidate) {
  // Bytes of 0x01 make every boolean true and every choice 0: any-of within
  // any-of, and objects within objects, as deep as 4096 bytes allow.
  const Bytes ones(4096, 0x01);
  rng::Unstructured us(ones);
  auto schema = record::draw<InputSchema>(us);
  ASSERT_TRUE(schema.ok());
  rng::Unstructured uv(ones);
  auto value = InputValue::random(uv);
  ASSERT_TRUE(value.ok());
  EXPECT_GT(value.value().to_json().size(), 1000u);
  EXPECT_FALSE(schema.value().validate_input(value.value()));
  EXPECT_FALSE(value.value().to_document().is_null());
}

}  // namespace
