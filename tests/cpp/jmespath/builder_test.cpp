#include "lib/jmespath/builder.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lib/base/fault.hpp"
#include "lib/jmespath/convert.hpp"
#include "lib/json/parse.hpp"
#include "lib/json/write.hpp"

namespace jmespath {
namespace {

// Feeds `v` to the builder as a reader walking it would, objects in their
// written order; `distinct` as a reader of a host dict says it.
void feed(const json::Value& v, Builder& b, bool distinct) {
  switch (v.kind()) {
    case json::Kind::kNull:
      return b.null();
    case json::Kind::kBool:
      return b.boolean(v.as_bool());
    case json::Kind::kI64:
      return b.i64(v.as_i64());
    case json::Kind::kU64:
      return b.u64(v.as_u64());
    case json::Kind::kF64:
      return b.f64(v.as_f64());
    case json::Kind::kString:
      return b.string(v.as_string());
    case json::Kind::kArray:
      b.begin_seq(v.as_array().size());
      for (const json::Value& item : v.as_array()) feed(item, b, distinct);
      return b.end_seq();
    case json::Kind::kObject:
      b.begin_map(v.as_object().size(), distinct);
      for (const json::Member& m : v.as_object()) {
        b.key(m.first);
        feed(m.second, b, distinct);
      }
      return b.end_map();
  }
}

std::string keys_reversed(int n) {
  std::string text = "{";
  for (int i = n; i-- > 0;)
    text += "\"k" + std::to_string(100 + i) + "\":" + std::to_string(i) + ",";
  text.back() = '}';
  return text;
}

// The built value is the engine value of the same document made from its
// JSON tree (objects in key order), whether or not the keys are known distinct.
TEST(BuilderTest, BuildsTheDocumentsEngineValue) {
  const std::string texts[] = {
      "null",
      "[]",
      "{}",
      R"({"b":1,"a":[true,-2,2.5,"x",{"z":null,"y":{}}],"c":{"e":[],"d":[[1],[2,[3]]]}})",
      R"([{"b":1,"a":2},{"d":3,"c":4},[],{"a":{"b":{"c":{}}}}])",
      keys_reversed(32),  // the largest object sorted by index
      keys_reversed(33),  // beyond it
      "[" + keys_reversed(40) + "," + keys_reversed(3) + "]",
  };
  for (const std::string& text : texts) {
    auto doc = json::parse(text);
    ASSERT_TRUE(doc.ok()) << text;
    const std::string expected = json::to_compact(*to_json(*from_json(*doc)));
    for (bool distinct : {true, false}) {
      Builder b;
      feed(*doc, b, distinct);
      EXPECT_EQ(json::to_compact(*to_json(b.take())), expected) << text << " distinct " << distinct;
    }
  }
}

TEST(BuilderTest, ARepeatedKeyKeepsItsLastValue) {
  Builder b;
  b.begin_map(3, false);
  b.key("b");
  b.u64(1);
  b.key("a");
  b.u64(2);
  b.key("b");
  b.u64(3);
  b.end_map();
  EXPECT_EQ(json::to_compact(*to_json(b.take())), R"({"a":2,"b":3})");
}

TEST(BuilderTest, BrokenEventOrderIsAFault) {
  {
    Builder b;
    EXPECT_THROW(b.key("a"), base::Fault);
  }
  {
    Builder b;
    b.begin_map(1, true);
    b.key("a");
    EXPECT_THROW(b.end_map(), base::Fault);
  }
  {
    Builder b;
    b.begin_map(0, true);
    EXPECT_THROW(b.u64(1), base::Fault);
  }
  {
    Builder b;
    b.begin_seq(0);
    EXPECT_THROW(b.end_map(), base::Fault);
    EXPECT_THROW(b.take(), base::Fault);
  }
}

}  // namespace
}  // namespace jmespath
