// The size of a plain input counted by a walk: what the reader counts, and
// what the JMESPath document's metrics of the same input are.
#include "src/functions/expression/plain_size.hpp"

#include <gtest/gtest.h>

#include "lib/json/parse.hpp"
#include "src/functions/expression/input_value.hpp"
#include "src/functions/expression/jmespath_document.hpp"

namespace {

using functions::expression::input_value::InputValue;
using functions::expression::input_value::plain_size;

// Reads JSON text into an InputValue, recording parse or conversion failures with the text.
InputValue input_of(std::string_view json_text) {
  auto parsed = json::parse(json_text);
  EXPECT_TRUE(parsed.ok()) << json_text;
  auto v = InputValue::from_json(parsed.value());
  EXPECT_TRUE(v.ok()) << json_text;
  return std::move(v).value();
}

// Keys count as text. For {"ab":"cde","f":[1,2.5,true,{"g":[]}]} there are 8 values: the outer
// object, "cde", the array, its three scalars, the inner object and []. The text is 7 bytes, from
// ab, f and g (4) plus cde (3). The height is 4 (object, array, object, array), and a scalar has
// height 0.
TEST(PlainSize, CountsValuesTextAndHeight) {
  struct Case {
    std::string_view input;
    uint64_t values;
    uint64_t bytes;
    uint32_t height;
  };
  const Case cases[] = {
      {"3", 1, 0, 0},
      {R"("text")", 1, 4, 0},
      {"[]", 1, 0, 1},
      {"{}", 1, 0, 1},
      {"[[], {}]", 3, 0, 2},
      {R"({"ab": "cde", "f": [1, 2.5, true, {"g": []}]})", 8, 7, 4},
      {R"({"x": {"typed": 1}})", 3, 6, 2},
  };
  for (const Case& c : cases) {
    const InputValue input = input_of(c.input);
    const auto size = plain_size(input);
    ASSERT_TRUE(size) << c.input;
    EXPECT_EQ(size->values, c.values) << c.input;
    EXPECT_EQ(size->bytes, c.bytes) << c.input;
    EXPECT_EQ(size->height, c.height) << c.input;
    // The document's metrics of a plain input are its size.
    const jmespath::Value doc = functions::expression::jmespath_document::input_document(input);
    EXPECT_EQ(doc.nodes(), size->values) << c.input;
    EXPECT_EQ(doc.bytes(), size->bytes) << c.input;
    EXPECT_EQ(doc.depth(), size->height) << c.input;
  }
}

// No size when a content part appears at any depth, or when any object has a "type" key. A key
// such as "typed" is still counted.
TEST(PlainSize, NoneForContentPartsAndTypeKeys) {
  for (std::string_view text :
       {R"({"type": "text", "text": "hi"})", R"([1, {"p": {"type": "text", "text": "hi"}}])",
        R"({"a": [{"type": "other", "v": 1}]})"}) {
    EXPECT_FALSE(plain_size(input_of(text))) << text;
  }
}

}  // namespace
