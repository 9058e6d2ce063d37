// Alpha functions and tasks, stored definitions and invention parameters:
// reading (with the list and position-number forms), writing, translation
// into ordinary functions, and random construction.
#include <gtest/gtest.h>

#include <vector>

#include "lib/record/random.hpp"
#include "src/functions/alpha_scalar/function.hpp"
#include "src/functions/alpha_vector/function.hpp"
#include "src/functions/full_function.hpp"
#include "src/random_values.hpp"
#include "tests/cpp/functions/test_support.hpp"

namespace {

namespace scalar = functions::alpha_scalar;
namespace vector = functions::alpha_vector;
using functions::full_function::FullRemoteFunction;
using functions_test::round_trip;

// The seven invention-parameter keys without braces, in the order they are written, so they can be
// spliced into any object.
constexpr std::string_view kParams =
    R"("depth":1,"min_branch_width":2,"max_branch_width":3,"min_leaf_width":4,"max_leaf_width":5,"name":"n","spec":"s")";

// Rows own their texts: some are built from pieces.
struct Case {
  std::string input;
  // The written JSON, or "error: " followed by the reader's message.
  std::string expected;
};

// before must end where a key can start, and after must begin with a comma or a closing brace.
std::string with_params(std::string_view before, std::string_view after) {
  return std::string(before) + std::string(kParams) + std::string(after);
}

// Each table reads text through round_trip and compares the result with the written form or with
// the error.
TEST(AlphaTasks, ReadAndWritten) {
  // Scalar leaf tasks: a null skip and unknown keys such as map and output are dropped on writing.
  // The list form [variant index, skip, messages, responses] reads like the object, and messages
  // must be an expression, not a literal list.
  const Case scalar_leaf[] = {
      {R"({"type":"vector.completion","skip":null,"map":{"$jmespath":"m"},"output":1,"responses":["a",[{"type":"text","text":"b"}]],"messages":{"$jmespath":"m"}})",
       R"({"type":"vector.completion","messages":{"$jmespath":"m"},"responses":["a",[{"type":"text","text":"b"}]]})"},
      {R"([0,{"$jmespath":"s"},{"$jmespath":"m"},[]])",
       R"({"type":"vector.completion","skip":{"$jmespath":"s"},"messages":{"$jmespath":"m"},"responses":[]})"},
      {R"({"type":"scalar.function"})",
       "error: unknown variant `scalar.function`, expected `vector.completion`"},
      {R"({"type":"vector.completion","messages":[{"role":"user","content":"x"}],"responses":[]})",
       "error: invalid type: sequence, expected enum Expression"},
      {R"({"type":"vector.completion","responses":[]})", "error: missing field `messages`"},
      {R"(["vector.completion",null,{"$jmespath":"m"}])",
       "error: invalid length 2, expected struct VectorCompletionTaskExpression with 3 elements"},
      {R"(5)",
       "error: invalid type: integer `5`, expected internally tagged enum LeafTaskExpression"},
  };
  for (const Case& c : scalar_leaf) {
    EXPECT_EQ(round_trip<scalar::task::LeafTaskExpression>(c.input), c.expected) << c.input;
  }
  // extra and remote are not placeholder fields and vanish on writing. The seven parameters are
  // written right after type, then input_schema and input.
  const std::string placeholder = with_params(
      R"({"type":"placeholder.alpha.scalar.function",)",
      R"(,"input":{"$jmespath":"i"},"extra":[1],"input_schema":{"type":"object","properties":{}},"remote":"mock"})");
  // Scalar branch tasks: a numeric type is a variant index, where 1 is the placeholder and 2 is
  // out of range for two variants. The function form has no list form, a remote is required even
  // when owner, repository and commit are given, and a placeholder's input_schema must be an
  // object schema.
  const Case scalar_branch[] = {
      {R"({"type":"alpha.scalar.function","input":{"$jmespath":"i"},"name":"f","remote":"mock","map":1,"output":2,"depth":3})",
       R"({"type":"alpha.scalar.function","remote":"mock","name":"f","input":{"$jmespath":"i"}})"},
      {placeholder,
       with_params(
           R"({"type":"placeholder.alpha.scalar.function",)",
           R"(,"input_schema":{"type":"object","properties":{}},"input":{"$jmespath":"i"}})")},
      {R"({"type":1,"input":{"$jmespath":"i"},"input_schema":{"type":"object","properties":{}},"depth":0})",
       "error: missing field `min_branch_width`"},
      {R"({"type":"alpha.vector.function"})",
       "error: unknown variant `alpha.vector.function`, expected `alpha.scalar.function` or "
       "`placeholder.alpha.scalar.function`"},
      {R"({"type":2})", "error: invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {R"({"type":"alpha.scalar.function","input":{"$jmespath":"i"},"owner":"o","repository":"r","commit":"c"})",
       "error: missing field `remote`"},
      {R"({"type":"placeholder.alpha.scalar.function"})", "error: missing field `input_schema`"},
      {R"({"type":"placeholder.alpha.scalar.function","input_schema":{"type":"object","properties":{}},"input":{"$jmespath":"i"}})",
       "error: missing field `depth`"},
      {R"({"type":"placeholder.alpha.scalar.function","input_schema":{"type":"array","items":{"type":"string"}},"input":{"$jmespath":"i"}})",
       "error: unknown variant `array`, expected `object`"},
      {R"(["alpha.scalar.function",null,{"$jmespath":"i"}])",
       "error: invalid type: sequence, expected struct ScalarFunctionTaskExpression"},
  };
  for (const Case& c : scalar_branch) {
    EXPECT_EQ(round_trip<scalar::task::BranchTaskExpression>(c.input), c.expected) << c.input;
  }
  // Vector branch tasks: a vector function's input needs items. Type 3 reads as the vector
  // placeholder, whose skip is written after input_schema and before input, and the placeholder
  // has no list form.
  const Case vector_branch[] = {
      {R"({"type":"alpha.vector.function","remote":"mock","name":"f","input":{"$jmespath":"i"}})",
       "error: missing field `items`"},
      {R"({"type":"alpha.vector.function","remote":"mock","name":"f","input":{"items":{"$jmespath":"i"}}})",
       R"({"type":"alpha.vector.function","remote":"mock","name":"f","input":{"items":{"$jmespath":"i"}}})"},
      {with_params(
           R"({"type":3,"skip":{"$jmespath":"s"},"input":{"context":{"$jmespath":"c"},"items":{"$jmespath":"i"}},"input_schema":{"items":{"type":"string"}},)",
           "}"),
       with_params(
           R"({"type":"placeholder.alpha.vector.function",)",
           R"(,"input_schema":{"items":{"type":"string"}},"skip":{"$jmespath":"s"},"input":{"context":{"$jmespath":"c"},"items":{"$jmespath":"i"}}})")},
      {R"({"type":"x"})",
       "error: unknown variant `x`, expected one of `alpha.scalar.function`, "
       "`alpha.vector.function`, `placeholder.alpha.scalar.function`, "
       "`placeholder.alpha.vector.function`"},
      {R"(["placeholder.alpha.vector.function"])",
       "error: invalid type: sequence, expected struct PlaceholderVectorFunctionTaskExpression"},
  };
  for (const Case& c : vector_branch) {
    EXPECT_EQ(round_trip<vector::task::BranchTaskExpression>(c.input), c.expected) << c.input;
  }
}

TEST(AlphaFunctions, ReadAndWritten) {
  // In the list form the variant comes first, by name or by index (0 being the branch form), then
  // description, input_schema and tasks. An unknown key is dropped and fields are written in a
  // fixed order.
  const Case cases[] = {
      {R"({"tasks":[],"input_schema":{"type":"object","properties":{}},"description":"d","type":"alpha.scalar.leaf.function","x":1})",
       R"({"type":"alpha.scalar.leaf.function","description":"d","input_schema":{"type":"object","properties":{}},"tasks":[]})"},
      {R"(["alpha.scalar.leaf.function","d",{"type":"object","properties":{}}])",
       "error: invalid length 2, expected struct variant RemoteFunction::Leaf with 3 elements"},
      {R"([0,"d",{"type":"object","properties":{}},[]])",
       R"({"type":"alpha.scalar.branch.function","description":"d","input_schema":{"type":"object","properties":{}},"tasks":[]})"},
      {R"(["alpha.scalar.branch.function","d",{"type":"object","properties":{}},[],1])",
       "error: invalid length 4, expected 3 elements in sequence"},
      {R"({"type":"alpha.scalar.leaf.function","description":"d","input_schema":{"type":"object","properties":{}}})",
       "error: missing field `tasks`"},
      {R"({"type":"alpha.scalar.leaf.function"})", "error: missing field `description`"},
      {R"({"description":"d"})", "error: missing field `type`"},
      {R"("f")",
       "error: invalid type: string \"f\", expected internally tagged enum RemoteFunction"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(round_trip<scalar::function::RemoteFunction>(c.input), c.expected) << c.input;
  }
  // A vector leaf needs items in its input_schema.
  EXPECT_EQ(
      round_trip<vector::function::RemoteFunction>(
          R"({"type":"alpha.vector.leaf.function","description":"d","input_schema":{"type":"object","properties":{}},"tasks":[]})"),
      "error: missing field `items`");
}

TEST(FullRemoteFunction, EveryFormAndNoOther) {
  // The untagged union keeps ordinary and alpha definitions exactly as given. Incomplete ones
  // match neither form, even when type names a known variant.
  const Case cases[] = {
      {R"({"type":"scalar.function","description":"d","input_schema":{"type":"string"},"tasks":[]})",
       R"({"type":"scalar.function","description":"d","input_schema":{"type":"string"},"tasks":[]})"},
      {R"({"type":"alpha.vector.leaf.function","description":"d","input_schema":{"items":{"type":"string"}},"tasks":[{"type":"vector.completion","messages":{"$jmespath":"m"},"responses":{"$jmespath":"r"}}]})",
       R"({"type":"alpha.vector.leaf.function","description":"d","input_schema":{"items":{"type":"string"}},"tasks":[{"type":"vector.completion","messages":{"$jmespath":"m"},"responses":{"$jmespath":"r"}}]})"},
      {R"({"type":"scalar.function","tasks":[]})",
       "error: data did not match any variant of untagged enum FullRemoteFunction"},
      {R"({"type":"alpha.scalar.leaf.function","description":"d","input_schema":{"type":"object","properties":{}}})",
       "error: data did not match any variant of untagged enum FullRemoteFunction"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(round_trip<FullRemoteFunction>(c.input), c.expected) << c.input;
}

// One golden translation per row of the translation table, through the
// stored definition (ordinary children are copied unchanged).
TEST(Transpile, EveryRow) {
  // The empty object schema shared by the definitions below.
  const std::string schema = R"({"type":"object","properties":{}})";
  const std::string params = with_params("{", "}").substr(1);  // the seven keys, then "}"
  // Not covered by the row notes: placeholders lose their seven parameters, a vector schema's
  // items array gains minItems 2, and context, when present, is required too. Scalar children of a
  // vector branch are mapped over the item count and L1-normalized. params.substr(0, params.size()
  // − 1) strips the closing brace so the keys can be spliced.
  const Case cases[] = {
      // An ordinary definition is the same definition.
      {R"({"type":"scalar.function","description":"d","input_schema":{"type":"string"},"tasks":[]})",
       R"({"type":"scalar.function","description":"d","input_schema":{"type":"string"},"tasks":[]})"},
      // Scalar leaf: the fixed responses as literal content, weighted sum.
      {R"({"type":"alpha.scalar.leaf.function","description":"d","input_schema":)" + schema +
           R"(,"tasks":[{"type":"vector.completion","skip":{"$jmespath":"s"},"messages":{"$jmespath":"m"},"responses":["a",[{"type":"image_url","image_url":{"url":"u"}}]]},{"type":"vector.completion","messages":{"$starlark":"m"},"responses":[]}]})",
       R"({"type":"scalar.function","description":"d","input_schema":)" + schema +
           R"(,"tasks":[{"type":"vector.completion","skip":{"$jmespath":"s"},"messages":{"$jmespath":"m"},"responses":["a",[{"type":"image_url","image_url":{"url":"u"}}]],"output":{"$special":"task_output_weighted_sum"}},{"type":"vector.completion","messages":{"$starlark":"m"},"responses":[],"output":{"$special":"task_output_weighted_sum"}}]})"},
      // Scalar branch: function and placeholder tasks, output passed through.
      {R"({"type":"alpha.scalar.branch.function","description":"d","input_schema":)" + schema +
           R"(,"tasks":[{"type":"alpha.scalar.function","remote":"mock","name":"f","input":{"$jmespath":"i"}},{"type":"placeholder.alpha.scalar.function",)" +
           params.substr(0, params.size() - 1) + R"(,"input_schema":)" + schema +
           R"(,"skip":{"$jmespath":"s"},"input":{"$jmespath":"i"}}]})",
       R"({"type":"scalar.function","description":"d","input_schema":)" + schema +
           R"(,"tasks":[{"type":"scalar.function","remote":"mock","name":"f","input":{"$jmespath":"i"},"output":{"$special":"output"}},{"type":"placeholder.scalar.function","input_schema":)" +
           schema +
           R"(,"skip":{"$jmespath":"s"},"input":{"$jmespath":"i"},"output":{"$special":"output"}}]})"},
      // Vector leaf: both expressions, output passed through; the vector
      // schema made plain and the three specials.
      {R"({"type":"alpha.vector.leaf.function","description":"d","input_schema":{"items":{"type":"string"}},"tasks":[{"type":"vector.completion","messages":{"$jmespath":"m"},"responses":{"$jmespath":"r"}}]})",
       R"({"type":"vector.function","description":"d","input_schema":{"type":"object","properties":{"items":{"type":"array","minItems":2,"items":{"type":"string"}}},"required":["items"]},"tasks":[{"type":"vector.completion","messages":{"$jmespath":"m"},"responses":{"$jmespath":"r"},"output":{"$special":"output"}}],"output_length":{"$special":"input_items_output_length"},"input_split":{"$special":"input_items_optional_context_split"},"input_merge":{"$special":"input_items_optional_context_merge"}})"},
      // Vector branch: the four task kinds.
      {R"({"type":"alpha.vector.branch.function","description":"d","input_schema":{"context":)" +
           schema +
           R"(,"items":{"type":"string"}},"tasks":[{"type":"alpha.scalar.function","remote":"mock","name":"a","input":{"$jmespath":"i"}},{"type":"alpha.vector.function","remote":"mock","name":"b","input":{"items":{"$jmespath":"i"}}},{"type":"placeholder.alpha.scalar.function",)" +
           params.substr(0, params.size() - 1) + R"(,"input_schema":)" + schema +
           R"(,"input":{"$jmespath":"i"}},{"type":"placeholder.alpha.vector.function",)" +
           params.substr(0, params.size() - 1) +
           R"(,"input_schema":{"items":{"type":"integer"}},"input":{"context":{"$jmespath":"c"},"items":{"$jmespath":"i"}}}]})",
       R"({"type":"vector.function","description":"d","input_schema":{"type":"object","properties":{"context":)" +
           schema +
           R"(,"items":{"type":"array","minItems":2,"items":{"type":"string"}}},"required":["context","items"]},"tasks":[)"
           R"({"type":"scalar.function","remote":"mock","name":"a","map":{"$special":"input_items_output_length"},"input":{"$jmespath":"i"},"output":{"$special":"task_output_l1_normalized"}},)"
           R"({"type":"vector.function","remote":"mock","name":"b","input":{"items":{"$jmespath":"i"}},"output":{"$special":"output"}},)"
           R"({"type":"placeholder.scalar.function","input_schema":)" +
           schema +
           R"(,"map":{"$special":"input_items_output_length"},"input":{"$jmespath":"i"},"output":{"$special":"task_output_l1_normalized"}},)"
           R"({"type":"placeholder.vector.function","input_schema":{"type":"object","properties":{"items":{"type":"array","minItems":2,"items":{"type":"integer"}}},"required":["items"]},"output_length":{"$special":"input_items_output_length"},"input_split":{"$special":"input_items_optional_context_split"},"input_merge":{"$special":"input_items_optional_context_merge"},"input":{"context":{"$jmespath":"c"},"items":{"$jmespath":"i"}},"output":{"$special":"output"}}],)"
           R"("output_length":{"$special":"input_items_output_length"},"input_split":{"$special":"input_items_optional_context_split"},"input_merge":{"$special":"input_items_optional_context_merge"}})"},
  };
  for (const Case& c : cases) {
    auto stored = functions_test::read<FullRemoteFunction>(c.input);
    // Serialized before translating, so the check afterwards can show that to_remote_function left
    // the stored definition as it was.
    const std::string before = record::to_json(stored);
    EXPECT_EQ(record::to_json(stored.to_remote_function()), c.expected) << c.input;
    EXPECT_EQ(record::to_json(stored), before) << "the stored definition is left unchanged";
  }
}

TEST(InventionParams, FlattenedReadingAndWriting) {
  // Keys in any order among the holder's; unknown keys ignored; all seven
  // always written, right after "type".
  const std::string shuffled =
      R"({"spec":"","input":{"$jmespath":"i"},"name":"","max_leaf_width":5,"type":"placeholder.alpha.scalar.function","min_leaf_width":9,"input_schema":{"type":"object","properties":{}},"max_branch_width":1,"min_branch_width":7,"depth":0,"other":null})";
  // Written order: type, the seven parameters in fixed order, then input_schema and input; the
  // unknown other key is gone.
  EXPECT_EQ(
      round_trip<scalar::task::BranchTaskExpression>(shuffled),
      R"({"type":"placeholder.alpha.scalar.function","depth":0,"min_branch_width":7,"max_branch_width":1,"min_leaf_width":9,"max_leaf_width":5,"name":"","spec":"","input_schema":{"type":"object","properties":{}},"input":{"$jmespath":"i"}})");
  // base ends with a comma, so each row appends its own parameter keys and the closing brace.
  const std::string base =
      R"({"type":"placeholder.alpha.scalar.function","input_schema":{"type":"object","properties":{}},"input":{"$jmespath":"i"},)";
  // depth takes only non-negative integers. With six of the seven parameters present, the missing
  // spec is reported.
  const Case cases[] = {
      {base + R"("depth":-1})", "error: invalid value: integer `-1`, expected u64"},
      {base + R"("depth":1.5})", "error: invalid type: floating point `1.5`, expected u64"},
      {base + R"("depth":true})", "error: invalid type: boolean `true`, expected u64"},
      {base +
           R"("depth":0,"min_branch_width":0,"max_branch_width":0,"min_leaf_width":0,"max_leaf_width":0,"name":""})",
       "error: missing field `spec`"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(round_trip<scalar::task::BranchTaskExpression>(c.input), c.expected) << c.input;
  }
}

// Little-endian bytes of each 32-bit word: le32({1}) is 01 00 00 00.
std::vector<uint8_t> le32(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> out;
  for (uint32_t w : words) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
  }
  return out;
}

// Draws a T from the bytes and writes it as JSON, or gives "error" when the draw fails.
template <class T>
std::string drawn(std::vector<uint8_t> bytes) {
  rng::Unstructured u(bytes);
  auto r = record::draw<T>(u);
  return r.ok() ? record::to_json(r.value()) : "error";
}

// With no bytes, each draw shown gives the first variant of its union, empty texts and lists, and
// empty expressions. An ordinary function's schema comes out as an empty anyOf.
TEST(Random, FromUsedUpBuffers) {
  using functions::function::RemoteFunction;
  using functions::task::TaskExpression;
  EXPECT_EQ(
      drawn<FullRemoteFunction>({}),
      R"({"type":"alpha.scalar.branch.function","description":"","input_schema":{"type":"object","properties":{}},"tasks":[]})");
  EXPECT_EQ(
      drawn<RemoteFunction>({}),
      R"({"type":"scalar.function","description":"","input_schema":{"anyOf":[]},"tasks":[]})");
  EXPECT_EQ(
      drawn<TaskExpression>({}),
      R"({"type":"scalar.function","remote":"github","owner":"","repository":"","commit":"","input":{"$jmespath":""},"output":{"$jmespath":""}})");
  EXPECT_EQ(drawn<scalar::task::LeafTaskExpression>({}),
            R"({"type":"vector.completion","messages":{"$jmespath":""},"responses":[]})");
  // For the parameters, only that a record was drawn and written as an object is checked.
  EXPECT_EQ(drawn<functions::inventions::state::params::Params>({}).substr(0, 1), "{");
}

TEST(Random, VariantChoicesFromHandMadeBuffers) {
  using functions::task::TaskExpression;
  // Five kinds: the largest draw below 2^32 / 5 is the first, the next one
  // the second.
  auto kind = [](uint32_t v) {
    // Keeps the JSON up to its first comma, which holds just the type, or the whole text when
    // there is no comma.
    std::string json = drawn<TaskExpression>(le32({v}));
    return json.substr(0, json.find(',') == std::string::npos ? json.size() : json.find(','));
  };
  // 0x33333333 is 858993459, just below 2^32/5 = 858993459.2; 0x33333334 is just above it.
  EXPECT_EQ(kind(0x33333333), R"({"type":"scalar.function")");
  EXPECT_EQ(kind(0x33333334), R"({"type":"vector.function")");
  // The top of the range picks the fifth kind.
  EXPECT_EQ(kind(0xFFFFFFFF), R"({"type":"placeholder.vector.function")");
  // Two variants: 2^31 - 1 the first, 2^31 the second.
  EXPECT_EQ(drawn<FullRemoteFunction>(le32({0x7FFFFFFF})).substr(0, 38),
            R"({"type":"alpha.scalar.branch.function")");
  // 2^31 starts the second half: the ordinary scalar.function form.
  EXPECT_EQ(drawn<FullRemoteFunction>(le32({0x80000000})).substr(0, 26),
            R"({"type":"scalar.function",)");
  // A one-variant union still draws its 32-bit number: the next four bytes
  // go to the skip's boolean (1: present).
  EXPECT_EQ(
      drawn<vector::task::LeafTaskExpression>({0xFF, 0xFF, 0xFF, 0xFF, 0x00}),
      R"({"type":"vector.completion","messages":{"$jmespath":""},"responses":{"$jmespath":""}})");
  // Invention parameters: five 32-bit draws widened, then two texts.
  auto p = le32({1, 2, 3, 4, 0xFFFFFFFF});
  // 0xFFFFFFFF comes out as 4294967295, so the widening keeps every bit. The buffer is then used
  // up and both texts are empty.
  EXPECT_EQ(
      drawn<functions::inventions::state::params::Params>(p),
      R"({"depth":1,"min_branch_width":2,"max_branch_width":3,"min_leaf_width":4,"max_leaf_width":4294967295,"name":"","spec":""})");
}

// 4096 bytes from a fixed linear congruential sequence, taking bits 16 to 23 of each state, so
// every run sees the same bytes.
TEST(Random, SameBytesSameRecord) {
  std::vector<uint8_t> bytes(4096);
  uint32_t x = 12345;
  for (auto& b : bytes) {
    x = x * 1103515245 + 12345;
    b = static_cast<uint8_t>(x >> 16);
  }
  const std::string first = drawn<FullRemoteFunction>(bytes);
  // The draw succeeds on these bytes.
  EXPECT_NE(first, "error");
  EXPECT_EQ(drawn<FullRemoteFunction>(bytes), first);
  // What is drawn reads back as the same record.
  EXPECT_EQ(round_trip<FullRemoteFunction>(first), first);
}

}  // namespace
