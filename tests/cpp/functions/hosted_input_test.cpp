// The Starlark input hosted: only inputs that the whole conversion surely
// fits on one evaluation's heap are hosted, so hosting never turns the
// conversion's memory failure into success; and the JMESPath input hosted
// measures as the converted document does.
#include "src/functions/expression/starlark/hosted_input.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "lib/jmespath/value.hpp"
#include "lib/json/parse.hpp"
#include "lib/starlark/eval.hpp"
#include "src/functions/expression/jmespath_document.hpp"
#include "src/functions/expression/plain_size.hpp"
#include "src/functions/expression/starlark/to_starlark.hpp"

namespace {

using functions::expression::input_value::InputValue;
using functions::expression::input_value::plain_size;
using functions::expression::starlark::HostedInput;

// Builds an array of n items, asking item(i) for the item at index i.
InputValue list_of(size_t n, const std::function<InputValue(size_t)>& item) {
  InputValue::Array items;
  for (size_t i = 0; i < n; ++i) items.push_back(item(i));
  return InputValue{std::move(items)};
}

InputValue object_of(size_t n, const std::function<InputValue(size_t)>& item) {
  InputValue::Object object;
  // Keys are "key0", "key1" and so on, all distinct, so no entry replaces another.
  for (size_t i = 0; i < n; ++i) object.entries.emplace_back("key" + std::to_string(i), item(i));
  return InputValue{std::move(object)};
}

// Shapes that take the most heap a value when converted: small lists as
// the entries of large dicts, empty containers, short strings.
const std::function<InputValue(size_t)> kShapes[] = {
    [](size_t n) {
      // n/2 entries, each a one-item list holding 0. Many small lists under one large dict.
      return object_of(
          n / 2, [](size_t) { return list_of(1, [](size_t) { return InputValue{int64_t{0}}; }); });
    },
    [](size_t n) { return list_of(n, [](size_t) { return InputValue{InputValue::Object{}}; }); },
    [](size_t n) {
      // n/10 lists of objects with nine keys each, all holding the one-character string "s".
      return list_of(n / 10, [](size_t) {
        return object_of(9, [](size_t) { return InputValue{std::string("s")}; });
      });
    },
    [](size_t n) { return list_of(n, [](size_t i) { return InputValue{std::to_string(i)}; }); },
};

TEST(HostedInput, HostsOnlyWhatTheWholeConversionFits) {
  for (const auto& shape : kShapes) {
    // The largest size of the shape that is hosted.
    size_t fits = 1, past = size_t{1} << 19;
    // Binary search between 1 and 2^19 = 524288 for the largest size the host accepts. It stops
    // once the gap is at most past/16, so fits is only within about a sixteenth of the true
    // boundary. The first probe is mid = 1 + 524287/2 = 262144.
    while (past - fits > past / 16) {
      const size_t mid = fits + (past - fits) / 2;
      (HostedInput::fits_one_heap(*plain_size(shape(mid))) ? fits : past) = mid;
    }
    // The largest size found to fit is rebuilt and checked again before the full conversion is
    // tried.
    const InputValue input = shape(fits);
    ASSERT_TRUE(HostedInput::fits_one_heap(*plain_size(input)));
    starlark::Evaluation ev("");
    // A fresh evaluation with empty source converts the whole input. Neither an error value nor a
    // failed thread may appear, which means the whole conversion fit on that one heap.
    const starlark::Value whole = functions::expression::starlark::input_to_starlark(ev, input);
    EXPECT_FALSE(whole.is_error() || ev.thread().failed()) << fits;
  }
}

// Each sample document hosted through InputHost must report the same depth, node count and byte
// count as the converted document, and compare equal to it.
TEST(HostedInput, JmespathInputMeasuresAsTheConvertedOne) {
  using functions::expression::jmespath_document::input_document;
  using functions::expression::jmespath_document::InputHost;
  for (std::string_view text :
       {R"({"a": [1, "two", {"c": []}], "b": {"type": "text", "text": "t"}})",
        R"([[[]], {}, "x", 2.5])", R"("scalar")"}) {
    auto v = InputValue::from_json(json::parse(text).value());
    ASSERT_TRUE(v.ok()) << text;
    const jmespath::Value converted = input_document(v.value());
    const InputHost host(v.value());
    const jmespath::Value hosted = host.value();
    EXPECT_EQ(hosted.depth(), converted.depth()) << text;
    EXPECT_EQ(hosted.nodes(), converted.nodes()) << text;
    EXPECT_EQ(hosted.bytes(), converted.bytes()) << text;
    EXPECT_EQ(hosted, converted) << text;
  }
}

TEST(HostedInput, JmespathPartsMeasureAlikeInAnyOrder) {
  using functions::expression::jmespath_document::input_document;
  using functions::expression::jmespath_document::InputHost;
  // A chain of objects above a list large enough for its metrics to be kept.
  InputValue chain = list_of(InputHost::kKeptFrom * 2, [](size_t i) {
    // The innermost list has kKeptFrom*2 items, alternating empty arrays and "s". That makes it
    // large enough for the host to keep its metrics.
    return i % 2 ? InputValue{std::string("s")} : InputValue{InputValue::Array{}};
  });
  // Four levels of objects are wrapped around the list. Each level holds "zz" before "a", and the
  // previous chain is moved into "a".
  for (int level = 0; level < 4; ++level) {
    InputValue::Object object;
    object.entries.emplace_back("zz", InputValue{std::string("side")});
    object.entries.emplace_back("a", std::move(chain));
    chain = InputValue{std::move(object)};
  }
  std::vector<const InputValue*> parts;
  // Walks down through "a" while the value is an object, so parts holds the four objects from
  // outermost to innermost but not the list itself.
  for (const InputValue* v = &chain; v->kind() == InputValue::Kind::kObject;
       v = std::get<InputValue::Object>(v->value).find("a")) {
    parts.push_back(v);
  }
  for (bool deepest_first : {false, true}) {
    // Each pass builds a new host, so metrics kept in one pass cannot carry over into the other
    // order.
    const InputHost host(chain);
    std::vector<const InputValue*> order = parts;
    if (deepest_first) std::reverse(order.begin(), order.end());
    for (const InputValue* part : order) {
      // The measurement must match a fresh conversion of that same part, whether outer or deeper
      // parts were measured first.
      const jmespath::Metrics m = host.measure(part);
      const jmespath::Value converted = input_document(*part);
      EXPECT_EQ(m.depth, converted.depth()) << deepest_first;
      EXPECT_EQ(m.nodes, converted.nodes()) << deepest_first;
      EXPECT_EQ(m.bytes, converted.bytes()) << deepest_first;
    }
  }
}

}  // namespace
