/*
 * Checks Value and its conversions: exact comparison of numbers across u64, i64 and f64, the kind
 * chosen for number text, sorted objects that keep the last repeated key, size metrics,
 * truthiness, and round trips through json::Value. JsonHost fills hosted arrays and objects from a
 * json tree on demand and counts its fills and measures. The hosted tests use it to show that a
 * search over hosted values matches one over the converted tree. They also show that it converts
 * only the containers it reaches, measures metrics once or not at all when they are given, and
 * meets the same value size limit.
 */
#include "lib/jmespath/value.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "lib/jmespath/convert.hpp"
#include "lib/jmespath/expression.hpp"
#include "lib/jmespath/literal.hpp"
#include "lib/json/parse.hpp"
#include "lib/json/write.hpp"

namespace jmespath {
namespace {

// Dereferences without a check, so only valid number text may be passed.
Value num(const char* text) { return *parse_json_number(text); }

TEST(ValueTest, CompareNumbersExactlyAcrossKinds) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // Exact comparison: 9007199254740993 is 2^53+1 and exceeds 9007199254740992.0, though both round
  // to the same double.
  const Case cases[] = {
      {"1", "1.0", 0},
      {"-1", "1", -1},
      {"18446744073709551615", "-9223372036854775808", 1},
      {"9007199254740993", "9007199254740992.0", 1},  // not equal as doubles would say
      {"-9007199254740993", "-9007199254740992.0", -1},
      {"18446744073709551615", "1.8446744073709552e19", -1},  // 2^64 is above u64 max
      {"-9223372036854775808", "-9.223372036854775808e18", 0},
      {"9223372036854775807", "9.223372036854775807e18", -1},  // that double is 2^63
      {"0", "-0.0", 0},
      {"2", "2.5", -1},
      {"-2", "-2.5", 1},
      {"1.7976931348623157e308", "18446744073709551615", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compare_numbers(num(c.a), num(c.b)), c.expected) << c.a << " vs " << c.b;
    // Each pair is also checked reversed, expecting the opposite sign.
    EXPECT_EQ(compare_numbers(num(c.b), num(c.a)), -c.expected) << c.b << " vs " << c.a;
  }
  Value nan = Value::f64(std::numeric_limits<double>::quiet_NaN());
  // With NaN, compare_numbers gives 2, outside -1..1. order_numbers places NaN above 1 and equal
  // to NaN, so it can order any numbers.
  EXPECT_EQ(compare_numbers(nan, num("1")), 2);
  EXPECT_EQ(order_numbers(nan, num("1")), 1);
  EXPECT_EQ(order_numbers(num("1"), nan), -1);
  EXPECT_EQ(order_numbers(nan, nan), 0);
  EXPECT_FALSE(nan == nan);
}

TEST(ValueTest, NumberKindsFromText) {
  // Text without point or exponent is u64, or i64 if negative; a point, an exponent or a value
  // outside both integer ranges gives f64.
  EXPECT_EQ(num("5").type(), Type::kU64);
  EXPECT_EQ(num("-5").type(), Type::kI64);
  EXPECT_EQ(num("5.0").type(), Type::kF64);
  EXPECT_EQ(num("5e0").type(), Type::kF64);
  EXPECT_EQ(num("18446744073709551616").type(), Type::kF64);
  EXPECT_EQ(num("-9223372036854775809").type(), Type::kF64);
  EXPECT_EQ(num("1e-400").as_f64(), 0.0);
  // A 401-digit mantissa with e-100 gives 1e300, so digits and exponent are combined before the
  // range is judged.
  EXPECT_EQ(num(("1" + std::string(400, '0') + "e-100").c_str()).as_f64(), 1e300);
  // Extreme exponents (found by fuzzing: the largest int64 exponent overflowed).
  EXPECT_EQ(num("11e-9223372036854775808").as_f64(), 0.0);
  // Beyond the float range: no number of the engine.
  for (const char* bad : {"", "-", "01", "1.", ".5", "+1", "1e", "0x10", " 1", "1 ", "-1e400",
                          "11e9223372036854775807", "1e99999999999999999999999"}) {
    EXPECT_FALSE(parse_json_number(bad)) << bad;
  }
}

TEST(ValueTest, ObjectsSortAndKeepTheLastRepeatedKey) {
  Members m;
  m.push_back({"b", Value::u64(1)});
  m.push_back({"a", Value::u64(2)});
  m.push_back({"b", Value::u64(3)});
  m.push_back({"\xC3\xA9", Value::u64(4)});  // sorts after ASCII by bytes
  m.push_back({"B", Value::u64(5)});
  Value o = Value::object(std::move(m));
  const Members& s = o.as_object();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].key, "B");
  EXPECT_EQ(s[1].key, "a");
  EXPECT_EQ(s[2].key, "b");
  EXPECT_EQ(s[2].value.as_u64(), 3u);
  EXPECT_EQ(s[3].key, "\xC3\xA9");
  // find returns a pointer into the object, or nullptr for a missing key.
  EXPECT_EQ(o.find("b")->as_u64(), 3u);
  EXPECT_EQ(o.find("c"), nullptr);
}

// `a` counts 4 nodes (itself plus 3 items), 8 bytes (two "abcd") and depth 1. `b` counts 1+4+4 = 9
// nodes and 8+8 bytes plus the keys "k" and "l" = 18, at depth 2.
TEST(ValueTest, MetricsCountSharedSubtreesEveryTime) {
  Value s = Value::string("abcd");
  Value a = Value::array(Array{s, s, Value::u64(1)});
  EXPECT_EQ(a.depth(), 1u);
  EXPECT_EQ(a.nodes(), 4u);
  EXPECT_EQ(a.bytes(), 8u);
  Value b = Value::object(Members{{"k", a}, {"l", a}});
  EXPECT_EQ(b.depth(), 2u);
  EXPECT_EQ(b.nodes(), 9u);
  EXPECT_EQ(b.bytes(), 18u);
  // Copies share: the copy sees the same heap node.
  Value c = b;
  // same() compares identity, not contents.
  EXPECT_TRUE(c.same(b));
}

TEST(ValueTest, Truthiness) {
  EXPECT_FALSE(Value().truthy());
  EXPECT_FALSE(Value::boolean(false).truthy());
  EXPECT_FALSE(Value::string("").truthy());
  EXPECT_FALSE(Value::array({}).truthy());
  EXPECT_FALSE(Value::object({}).truthy());
  // Zero numbers and "0" are truthy; of these cases, only null, false and empty strings, arrays
  // and objects are not.
  EXPECT_TRUE(Value::u64(0).truthy());
  EXPECT_TRUE(Value::f64(0.0).truthy());
  EXPECT_TRUE(Value::string("0").truthy());
}

// Keys come back as a, f, l, n, s, z, and each number keeps its kind.
TEST(ConvertTest, RoundTripKeepsKindsAndSortsKeys) {
  json::Object obj;
  obj.push_back("z", json::Value(uint64_t{1}));
  obj.push_back("a", json::Value(int64_t{-1}));
  obj.push_back("f", json::Value(1.0));
  obj.push_back("s", json::Value("x"));
  obj.push_back("n", json::Value());
  obj.push_back("l", json::Value(json::Array{json::Value(true)}));
  auto v = from_json(json::Value(std::move(obj)));
  ASSERT_TRUE(v.ok());
  json::Value back = to_json(*v);
  const json::Object& o = back.as_object();
  ASSERT_EQ(o.size(), 6u);
  EXPECT_EQ(o[0].first, "a");
  EXPECT_TRUE(o[0].second.is_i64());
  EXPECT_EQ(o[1].first, "f");
  EXPECT_TRUE(o[1].second.is_f64());
  EXPECT_EQ(o[5].first, "z");
  EXPECT_TRUE(o[5].second.is_u64());
}

TEST(ConvertTest, OutOfEngineNumbers) {
  // A non-negative i64 becomes u64; infinity, NaN and an expref have no JSON form and become null.
  EXPECT_TRUE(to_json(Value::i64(5)).is_u64());
  EXPECT_EQ(to_json(Value::i64(5)).as_u64(), 5u);
  EXPECT_TRUE(to_json(Value::i64(-5)).is_i64());
  EXPECT_TRUE(to_json(Value::f64(3.0)).is_f64());
  EXPECT_TRUE(to_json(Value::f64(std::numeric_limits<double>::infinity())).is_null());
  EXPECT_TRUE(to_json(Value::f64(std::numeric_limits<double>::quiet_NaN())).is_null());
  EXPECT_TRUE(to_json(Value::expref(0)).is_null());
}

// Small objects are sorted by insertion, larger ones by a merge sort: both
// keep keys in byte order and, of a repeated key, the value written last.
TEST(ValueTest, ObjectsSortKeysAndKeepTheLastOfARepeatedKey) {
  // Keys are k100..k106, so n above 7 repeats keys.
  for (int n : {1, 2, 9, 16, 17, 40}) {
    Members members;
    // Items are written from i = n-1 down to 0. For n = 9, i = 8 and i = 1 both map to k101, and
    // 1, written last, must remain.
    for (int i = n; i-- > 0;) {
      members.push_back(Member{"k" + std::to_string(100 + i % 7), Value::u64(uint64_t(i))});
    }
    const Value object = Value::object(std::move(members));
    const Members& sorted = object.as_object();
    // At most seven distinct keys survive.
    ASSERT_EQ(sorted.size(), size_t(std::min(n, 7))) << n;
    for (size_t j = 0; j < sorted.size(); ++j) {
      if (j > 0) {
        EXPECT_LT(sorted[j - 1].key, sorted[j].key) << n;
      }
      // Values were written from n-1 down to 0: the last for key k1xx is its smallest i.
      const int key = std::stoi(sorted[j].key.substr(1)) - 100;
      EXPECT_EQ(sorted[j].value.as_u64(), uint64_t(key)) << n << " " << sorted[j].key;
    }
  }
}

// Hosted values: a search over a host's tree gives what it gives over the
// same tree converted whole, and converts only the nodes it reaches.

// A host over a JSON tree that counts the containers it fills in.
class JsonHost final : public Host {
 public:
  // Containers become hosted values to be filled later; scalars are converted at once.
  Value value(const json::Value& v) const {
    if (v.is_array()) return Value::hosted(Type::kArray, *this, &v);
    if (v.is_object()) return Value::hosted(Type::kObject, *this, &v);
    return *from_json(v);
  }
  // Called when an array's items are needed; each call is counted, and nested containers stay
  // hosted.
  void fill_array(const void* node, Array& items) const override {
    ++fills;
    for (const json::Value& item : of(node).as_array()) items.push_back(value(item));
  }
  void fill_object(const void* node, Members& members) const override {
    ++fills;
    for (const auto& [key, item] : of(node).as_object()) members.push_back({key, value(item)});
  }
  // Converts the whole subtree to obtain depth, nodes and bytes, and counts the call.
  Metrics measure(const void* node) const override {
    ++measures;
    const Value whole = *from_json(of(node));
    return {whole.depth(), whole.nodes(), whole.bytes()};
  }

  // Mutable because the overrides are const.
  mutable int fills = 0;
  mutable int measures = 0;

 private:
  static const json::Value& of(const void* node) { return *static_cast<const json::Value*>(node); }
};

std::string outcome(const Expression& e, const Value& data) {
  auto r = e.search(data);
  // Errors are compared by their full text.
  return r.ok() ? json::to_compact(to_json(*r)) : "ERR:" + r.error().to_string();
}

constexpr const char* kDocument =
    R"({"b": [1, -2, 2.5, "x", null, true, {"k": [[], {}]}], "a": {"z": 1, "y": "two"},
        "c": [{"n": 3, "t": ["p", "q"]}, {"n": 1}, {"t": []}], "e": {}, "f": []})";

TEST(HostedTest, SearchesAsOverTheConvertedTree) {
  const char* expressions[] = {
      "@",
      "a",
      "a.y",
      "b[6].k",
      "b[-1]",
      "c[*].n",
      "c[?n > `1`].t[]",
      "sort_by(c[?n], &n)[*].n",
      "keys(a)",
      "values(a)",
      "length(b)",
      "b == b",
      "a == {\"y\": 'two', \"z\": `1`}",
      "to_string(c)",
      "[a, b, c, e, f]",
      "{x: c, y: a}",
      "e || f || 'empty'",
      "!e",
      "merge(a, c[0])",
      "b[1:6:2]",
      "*.z",
      "abs(b[1])",
  };
  const json::Value doc = *json::parse(kDocument);
  const Value whole = *from_json(doc);
  for (const char* text : expressions) {
    const Expression e = *Expression::parse(text);
    // A fresh host for each expression.
    JsonHost host;
    EXPECT_EQ(outcome(e, host.value(doc)), outcome(e, whole)) << text;
  }
}

TEST(HostedTest, ConvertsOnlyWhatASearchReaches) {
  const json::Value doc = *json::parse(kDocument);
  struct Case {
    const char* expression;
    int fills;
  };
  const Case cases[] = {
      {"a.y", 2},     // the root and "a"
      {"b[0]", 2},    // the root and "b", not b[6]
      {"c[0].n", 3},  // the root, "c" and c[0]
      {"length(@)", 1}, {"missing.x", 1},
  };
  // Metrics of the full tree, handed over as known so the search needs no measure.
  const Value whole = *from_json(doc);
  const Metrics known{whole.depth(), whole.nodes(), whole.bytes()};
  for (const Case& c : cases) {
    JsonHost host;
    const Expression e = *Expression::parse(c.expression);
    // Known metrics spare the measuring walk the search's depth check needs.
    ASSERT_TRUE(e.search(Value::hosted(Type::kObject, host, &doc, &known)).ok()) << c.expression;
    // Fills count containers opened: "length(@)" and "missing.x" open only the root.
    EXPECT_EQ(host.fills, c.fills) << c.expression;
  }
}

TEST(HostedTest, MetricsAreMeasuredOnceOrKnown) {
  const json::Value doc = *json::parse(kDocument);
  const Value whole = *from_json(doc);
  JsonHost host;
  const Value hosted = host.value(doc);
  EXPECT_EQ(hosted.depth(), whole.depth());
  EXPECT_EQ(hosted.nodes(), whole.nodes());
  EXPECT_EQ(hosted.bytes(), whole.bytes());
  // The first metric read measures once, and later reads reuse the result; measuring fills no
  // container.
  EXPECT_EQ(host.measures, 1);
  EXPECT_EQ(hosted.nodes(), whole.nodes());
  EXPECT_EQ(host.measures, 1);
  EXPECT_EQ(host.fills, 0);

  const Metrics known{whole.depth(), whole.nodes(), whole.bytes()};
  // Metrics passed in are used as given, so the host is not asked to measure.
  const Value told = Value::hosted(Type::kObject, host, &doc, &known);
  EXPECT_EQ(told.nodes(), whole.nodes());
  EXPECT_EQ(host.measures, 1);
}

TEST(HostedTest, ValueLimitsHoldForHostedValues) {
  // Four copies of a tree of a million values pass the limit on the nodes
  // of a built value, hosted or not.
  json::Array items(1 << 20, json::Value(true));
  const json::Value doc{std::move(items)};
  const Expression e = *Expression::parse("[@, @, @, @]");
  JsonHost host;
  EXPECT_EQ(outcome(e, host.value(doc)), outcome(e, *from_json(doc)));
  EXPECT_NE(outcome(e, host.value(doc)).find("Value too large"), std::string::npos);
  // The size limit is decided from metrics alone, so no container is filled.
  EXPECT_EQ(host.fills, 0);
}

}  // namespace
}  // namespace jmespath
