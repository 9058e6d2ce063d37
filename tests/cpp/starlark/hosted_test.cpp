// Hosted lists and dicts: programs see what they see in the same tree
// converted whole and frozen, while only what they read is filled in.
#include "lib/starlark/hosted.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lib/json/parse.hpp"
#include "lib/json/write.hpp"
#include "lib/starlark/convert.hpp"
#include "lib/starlark/copy.hpp"
#include "lib/starlark/eval.hpp"
#include "lib/starlark/value_ops.hpp"

namespace starlark {
namespace {

// A host over a JSON tree (integers within int64) that counts its fills.
class JsonHost final : public Host {
 public:
  // Scalars are made at once on the host's own heap. Arrays and objects become hosted lists and
  // dicts that keep only a pointer to the node, and their items are built later by fill_list or
  // fill_dict. Unsigned integers are cast straight to int64_t, so the document must keep its
  // integers within int64.
  Value value(const json::Value& v) {
    switch (v.kind()) {
      case json::Kind::kNull:
        return Value::none();
      case json::Kind::kBool:
        return Value::boolean(v.as_bool());
      case json::Kind::kI64:
        return heap_.integer(v.as_i64());
      case json::Kind::kU64:
        return heap_.integer(static_cast<int64_t>(v.as_u64()));
      case json::Kind::kF64:
        return heap_.floating(v.as_f64());
      case json::Kind::kString:
        return heap_.string(v.as_string());
      case json::Kind::kArray:
        return hosted_list(heap_, *this, &v);
      case json::Kind::kObject:
        return hosted_dict(heap_, *this, &v);
    }
    // Reached when kind() matches none of the cases above; the error value is returned rather than
    // anything built.
    return Value::error();
  }
  // Each call counts one fill and converts every item of the array through value(), so nested
  // arrays and objects come back as unfilled hosted values. Filling "b", for example, makes its
  // last item [[], {}] a hosted list whose own fill is never counted, which is why len(input['b'])
  // costs 2 fills.
  bool fill_list(ListObj* list, const void* node) override {
    ++fills;
    std::vector<Value> items;
    for (const json::Value& item : of(node).as_array()) items.push_back(value(item));
    return heap_.list_assign(list, items);
  }
  // Keys become heap strings in the object's order. The test below shows dict_fill_distinct gives
  // the same entries, hashes and index as inserting the same distinct keys one by one with
  // dict_set.
  bool fill_dict(DictObj* dict, const void* node) override {
    ++fills;
    std::vector<std::pair<Value, Value>> entries;
    for (const auto& [key, item] : of(node).as_object()) {
      entries.emplace_back(heap_.string(key), value(item));
    }
    return dict_fill_distinct(heap_, dict, entries);
  }

  // Public so tests can read it after a run; it starts at zero for each new host.
  int fills = 0;

 private:
  // Hosted nodes travel as const void*, and this casts them back to the json::Value that value()
  // passed in. The parsed tree must therefore outlive every hosted value made from it.
  static const json::Value& of(const void* node) { return *static_cast<const json::Value*>(node); }
  // Scalars, key strings and filled items live here rather than on the evaluation's heap.
  Heap heap_;
};

// Mixes nested objects and arrays, every scalar kind, the empty containers "e" and "f", and a
// twelve-key object "g" for key order, membership and get.
constexpr const char* kDocument =
    R"({"a": {"z": 1, "y": "two"}, "b": [1, -2, 2.5, "x", null, true, [[], {}]],
        "c": [{"n": 3, "t": ["p", "q"]}, {"n": 1}, {"t": []}], "e": {}, "f": [],
        "g": {"k0": 0, "k1": 1, "k2": 2, "k3": 3, "k4": 4, "k5": 5, "k6": 6, "k7": 7,
              "k8": 8, "k9": 9, "k10": 10, "k11": 11}})";

// Either outcome becomes one string, compact JSON on success or the error text on failure, so the
// hosted and converted runs compare with a single EXPECT_EQ.
std::string outcome(Evaluation& ev, Value input) {
  auto r = starlark_eval_json_with(ev, input);
  return r.ok() ? json::to_compact(r.value()) : r.error();
}

// The programs include failing ones, a missing key and mutations of frozen values, so errors must
// match word for word as well as results.
TEST(HostedTest, ProgramsSeeTheTreeConvertedWholeAndFrozen) {
  const char* programs[] = {
      "input",
      "input['a']['y']",
      "len(input['b'])",
      "[x['n'] for x in input['c'] if 'n' in x]",
      "list(input.keys())",
      "[k for k, v in input['g'].items() if v % 2]",
      "input['g']['k11'] + input['g'].get('k3') + input['g'].get('none', 100)",
      "'k9' in input['g'] and 'k99' not in input['g']",
      "input == input and input['c'][1] == {'n': 1}",
      "str(input)",
      "[list(kv) for kv in sorted(input['a'].items())]",
      "dict(input['g'])",
      "input['b'][-1][1] or input['f'] or 'empty'",
      "input['missing']",
      "input['b'].append(1)",
      "input['a'].pop('z')",
      "{k: v for k, v in input['a'].items()}",
      "hash(input['a']['y'])",
      "type(input['c'][2]['t'])",
  };
  const json::Value doc = *json::parse(kDocument);
  for (const char* program : programs) {
    Evaluation converted(program);
    const Value whole = json_to_starlark(converted, doc);
    // Freezing the reference makes append and pop fail there, so the hosted values must refuse the
    // same mutations with the same error.
    freeze(whole);
    Evaluation ev(program);
    // A fresh host per program, so its heap and fill count start empty.
    JsonHost host;
    EXPECT_EQ(outcome(ev, host.value(doc)), outcome(converted, whole)) << program;
  }
}

TEST(HostedTest, FillsOnlyWhatAProgramReads) {
  const json::Value doc = *json::parse(kDocument);
  struct Case {
    const char* program;
    int fills;
  };
  // In "input['c'][0]['n']" the root, "c" and c[0] are filled. The key test needs only the root's
  // keys. type(input) fills nothing.
  const Case cases[] = {
      {"input['a']['y']", 2},  // the root and "a"
      {"len(input['b'])", 2},  // not b[6]
      {"input['c'][0]['n']", 3}, {"'g' in input", 1}, {"type(input)", 0},
  };
  for (const Case& c : cases) {
    Evaluation ev(c.program);
    JsonHost host;
    const Value input = host.value(doc);
    ASSERT_TRUE(starlark_eval_json_with(ev, input).ok()) << c.program;
    EXPECT_EQ(host.fills, c.fills) << c.program;
    // After the run the root still reports its source node. A plain list or string made on the
    // heap reports nullptr below.
    EXPECT_EQ(hosted_node(input), &doc) << c.program;
  }
  Evaluation ev("");
  EXPECT_EQ(hosted_node(ev.list({})), nullptr);
  EXPECT_EQ(hosted_node(ev.string("x")), nullptr);
}

TEST(HostedTest, DictFillDistinctLaysOutWhatDictSetDoes) {
  // Sizes on both sides of 8, 32 and 128, plus 0 and 1000, compare the two layouts across a range
  // of table sizes.
  for (int n : {0, 1, 8, 9, 10, 32, 33, 100, 129, 1000}) {
    Evaluation ev("");
    Heap& heap = ev.heap();
    std::vector<std::pair<Value, Value>> entries;
    for (int i = 0; i < n; ++i) {
      // i * 7919 differs for each i, so every key is distinct.
      entries.emplace_back(heap.string("key" + std::to_string(i * 7919)), heap.integer(i));
    }
    // The dict_set reference is sized for n entries, while the filled dict starts at the default
    // size. Capacity and index size must still match, so dict_fill_distinct has to size the table
    // from the entry count itself.
    DictObj* set = heap.empty_dict(entries.size()).as_dict();
    for (const auto& [k, v] : entries) ASSERT_TRUE(dict_set(ev.thread(), set, k, v));
    DictObj* filled = heap.empty_dict().as_dict();
    ASSERT_TRUE(dict_fill_distinct(heap, filled, entries));
    ASSERT_EQ(filled->count, set->count) << n;
    EXPECT_EQ(filled->used, set->used) << n;
    EXPECT_EQ(filled->capacity, set->capacity) << n;
    ASSERT_EQ(filled->index_size, set->index_size) << n;
    // Entries are compared by identity and stored hash in insertion order, then the index is
    // compared slot by slot.
    for (uint32_t i = 0; i < set->used; ++i) {
      EXPECT_TRUE(filled->entries[i].key.same(set->entries[i].key)) << n;
      EXPECT_EQ(filled->entries[i].hash, set->entries[i].hash) << n;
    }
    for (uint32_t i = 0; i < set->index_size; ++i) {
      EXPECT_EQ(filled->index[i], set->index[i]) << n << " slot " << i;
    }
  }
}

}  // namespace
}  // namespace starlark
