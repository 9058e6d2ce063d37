// Function definitions and task expressions read from buffered content and
// written back: forms, key order and every reader's failure texts.
#include "src/functions/function.hpp"

#include <gtest/gtest.h>

#include "tests/cpp/functions/test_support.hpp"

namespace {

using functions::function::Function;
using functions::function::InlineFunction;
using functions::function::RemoteFunction;
using functions::task::TaskExpression;
using functions_test::Case;
using functions_test::round_trip;

// Function is read as an untagged enum. Any text that neither the remote nor the inline reader
// accepts fails with this single message, whatever failed inside.
constexpr std::string_view kNoFunction =
    "error: data did not match any variant of untagged enum Function";

// round_trip reads the input and writes it back as compact JSON, or gives "error: " and the
// message. Rows show that keys come out in a fixed order, not the input's order.
TEST(TaskExpression, ReadAndWritten) {
  // In the list forms the tag comes first and fields follow by position. For
  // placeholder.scalar.function that is input_schema, skip, map, input, output, as the row with
  // null in the skip slot shows. A null skip or map is written as absent.
  const Case cases[] = {
      // Locator keys first after "type", then skip/map only when present;
      // unknown keys dropped, whatever their order or value.
      {R"({"output":{"$jmespath":"o"},"commit":"c","input":{"$jmespath":"i"},"type":"scalar.function","remote":"github","owner":"o","repository":"r","skip":null,"comment":[1,{}]})",
       R"({"type":"scalar.function","remote":"github","owner":"o","repository":"r","commit":"c","input":{"$jmespath":"i"},"output":{"$jmespath":"o"}})"},
      {R"({"type":"vector.function","remote":"mock","name":"n","map":{"$starlark":"2"},"input":{"a":[1,{"$special":"input"}]},"output":{"$special":"output"},"depth":1})",
       R"({"type":"vector.function","remote":"mock","name":"n","map":{"$starlark":"2"},"input":{"a":[1,{"$special":"input"}]},"output":{"$special":"output"}})"},
      {R"({"type":"vector.completion","messages":{"$jmespath":"m"},"responses":["a",{"$jmespath":"r"},[{"type":"text","text":"t"}]],"output":{"$jmespath":"o"},"skip":{"$jmespath":"s"}})",
       R"({"type":"vector.completion","skip":{"$jmespath":"s"},"messages":{"$jmespath":"m"},"responses":["a",{"$jmespath":"r"},[{"type":"text","text":"t"}]],"output":{"$jmespath":"o"}})"},
      {R"(["vector.completion",null,null,[],[],{"$special":"output"}])",
       R"({"type":"vector.completion","messages":[],"responses":[],"output":{"$special":"output"}})"},
      {R"(["placeholder.scalar.function",{"type":"string"},null,{"$jmespath":"m"},"x",{"$jmespath":"o"}])",
       R"({"type":"placeholder.scalar.function","input_schema":{"type":"string"},"map":{"$jmespath":"m"},"input":"x","output":{"$jmespath":"o"}})"},
      {R"({"type":"placeholder.vector.function","input":1,"output":{"$jmespath":"o"},"input_schema":{"type":"integer"},"input_merge":{"$jmespath":"c"},"input_split":{"$jmespath":"b"},"output_length":{"$jmespath":"]["}})",
       R"({"type":"placeholder.vector.function","input_schema":{"type":"integer"},"output_length":{"$jmespath":"]["},"input_split":{"$jmespath":"b"},"input_merge":{"$jmespath":"c"},"input":1,"output":{"$jmespath":"o"}})"},
      // Tags and keys given as bytes are read like texts (byte strings are
      // spelled here through the list form's text tags only).
  };
  // The input is streamed with each failure so a broken row can be told apart from the others.
  for (const Case& c : cases) EXPECT_EQ(round_trip<TaskExpression>(c.input), c.expected) << c.input;
}

TEST(TaskExpression, FailureTexts) {
  // An empty object and an empty list both fail on the tag first. For the function-calling kinds,
  // the checks run in the order input, output, remote, and then the locator's own fields. A remote
  // outside github, filesystem and mock fails as an unknown variant. A null input fails the
  // WithExpression untagged enum, and a bare string output is taken as an expression tag.
  const Case cases[] = {
      {R"(5)", "error: invalid type: integer `5`, expected internally tagged enum TaskExpression"},
      {R"({})", "error: missing field `type`"},
      {R"([])", "error: missing field `type`"},
      {R"({"type":"Scalar.function"})",
       "error: unknown variant `Scalar.function`, expected one of `scalar.function`, "
       "`vector.function`, `vector.completion`, `placeholder.scalar.function`, "
       "`placeholder.vector.function`"},
      // Function-calling kinds: input, then output, then the locator.
      {R"({"type":"vector.function"})", "error: missing field `input`"},
      {R"({"type":"scalar.function","input":1})", "error: missing field `output`"},
      {R"({"type":"vector.function","input":1,"output":{"$jmespath":"o"}})",
       "error: missing field `remote`"},
      {R"({"type":"vector.function","input":1,"output":{"$jmespath":"o"},"remote":"x"})",
       "error: unknown variant `x`, expected one of `github`, `filesystem`, `mock`"},
      {R"({"type":"vector.function","input":1,"output":{"$jmespath":"o"},"remote":"github","owner":"o"})",
       "error: missing field `repository`"},
      {R"(["vector.function",null,null,1,{"$jmespath":"o"}])",
       "error: invalid type: sequence, expected struct VectorFunctionTaskExpression"},
      {R"(["scalar.function"])",
       "error: invalid type: sequence, expected struct ScalarFunctionTaskExpression"},
      {R"({"type":"scalar.function","input":null,"output":{"$jmespath":"o"}})",
       "error: data did not match any variant of untagged enum WithExpression"},
      {R"({"type":"scalar.function","input":1,"output":"o"})",
       "error: unknown variant `o`, expected one of `$jmespath`, `$starlark`, `$special`"},
      // The kinds without a locator.
      {R"({"type":"vector.completion","messages":[],"responses":[],"output":{"$jmespath":"o"},"map":5})",
       "error: invalid type: integer `5`, expected enum Expression"},
      {R"({"type":"vector.completion","responses":[],"output":{"$jmespath":"o"}})",
       "error: missing field `messages`"},
      {R"(["vector.completion",null,null,[],[]])",
       "error: invalid length 4, expected struct VectorCompletionTaskExpression with 5 elements"},
      {R"(["vector.completion",null,null,[],[],{"$jmespath":"o"},1])",
       "error: invalid length 6, expected 5 elements in sequence"},
      {R"(["placeholder.scalar.function"])",
       "error: invalid length 0, expected struct PlaceholderScalarFunctionTaskExpression with 5 "
       "elements"},
      {R"(["placeholder.vector.function",{"type":"string"}])",
       "error: invalid length 1, expected struct PlaceholderVectorFunctionTaskExpression with 8 "
       "elements"},
      {R"({"type":"placeholder.scalar.function","input":1,"output":{"$jmespath":"o"}})",
       "error: missing field `input_schema`"},
      {R"({"type":"placeholder.vector.function","input_schema":{"type":"string"},"input":1,"output":{"$jmespath":"o"}})",
       "error: missing field `output_length`"},
      {R"({"type":"placeholder.scalar.function","input_schema":{"type":"nothing"}})",
       "error: data did not match any variant of untagged enum InputSchema"},
  };
  // Every case carries an "error: " expectation, so each input here must fail in exactly the
  // stated way.
  for (const Case& c : cases) EXPECT_EQ(round_trip<TaskExpression>(c.input), c.expected) << c.input;
}

TEST(FunctionVariants, FailureTexts) {
  // In the RemoteFunction list forms, lengths count the elements after the tag. The scalar kind
  // needs three (description, input_schema, tasks) and the vector kind six. A surplus element
  // fails with "expected 6 elements in sequence" rather than the struct-length message.
  const Case remote[] = {
      {R"({"type":"vector.function","description":"d","input_schema":{"type":"string"},"tasks":[]})",
       "error: missing field `output_length`"},
      {R"({"type":"scalar.function","tasks":[]})", "error: missing field `description`"},
      {R"({"type":"scalar.function","description":"d","input_schema":{"type":"string"},"Tasks":[]})",
       "error: missing field `tasks`"},
      {R"({"type":"vector.function","description":"d","input_schema":{"type":"string"},"tasks":[],"output_length":3})",
       "error: invalid type: integer `3`, expected enum Expression"},
      {R"({"type":"scalar.function","description":"d","input_schema":{"type":"string"},"tasks":{}})",
       "error: invalid type: map, expected a sequence"},
      {R"({"type":"scalar.function","description":"d","input_schema":{"type":"string"},"tasks":[{"type":"x"}]})",
       "error: unknown variant `x`, expected one of `scalar.function`, `vector.function`, "
       "`vector.completion`, `placeholder.scalar.function`, `placeholder.vector.function`"},
      {R"(["scalar.function","d"])",
       "error: invalid length 1, expected struct variant RemoteFunction::Scalar with 3 elements"},
      {R"(["vector.function","d",{"type":"string"},[],{"$jmespath":"a"},{"$jmespath":"a"},{"$jmespath":"a"},1])",
       "error: invalid length 7, expected 6 elements in sequence"},
      {R"("x")",
       "error: invalid type: string \"x\", expected internally tagged enum RemoteFunction"},
  };
  for (const Case& c : remote)
    EXPECT_EQ(round_trip<RemoteFunction>(c.input), c.expected) << c.input;
  // Inline kinds take fewer positional elements: one for scalar and three for vector. Too few
  // reports the struct variant. Too many, as with four, reports the plain sequence length instead.
  const Case in_place[] = {
      {R"({"type":"scalar.function"})", "error: missing field `tasks`"},
      {R"(["vector.function",[],null])",
       "error: invalid length 2, expected struct variant InlineFunction::Vector with 3 elements"},
      {R"(["vector.function",[],null,null,null])",
       "error: invalid length 4, expected 3 elements in sequence"},
      {R"(["scalar.function"])",
       "error: invalid length 0, expected struct variant InlineFunction::Scalar with 1 element"},
  };
  for (const Case& c : in_place) {
    EXPECT_EQ(round_trip<InlineFunction>(c.input), c.expected) << c.input;
  }
}

// Maps with a repeated key, which JSON text cannot carry: `pairs` is a list
// of [key, value] lists.
template <class T>
std::string read_pairs(std::string_view pairs) {
  // ContentMap is filled with emplace_back, so a repeated key stays as its own entry. Only the
  // reader sees the duplicate, not the map.
  record::ContentMap map;
  const record::Content list = functions_test::content(pairs);
  // Each pair's element 0 becomes the key and element 1 the value, in the order given.
  for (const record::Content& pair : list.as_seq()) {
    map.emplace_back(pair.as_seq()[0], pair.as_seq()[1]);
  }
  auto r = record::from_content<T>(record::Content(std::move(map)));
  // Only the error's message is used here, while other helpers print display(). That keeps the
  // text directly comparable with the duplicate-field strings below.
  return r.ok() ? record::to_json(r.value()) : "error: " + r.error().message;
}

// A field given as null still counts as present. A later entry with the same key is rejected even
// when the earlier value was null, as the skip and input_split rows show.
TEST(Readers, RepeatedKeysFailEvenAfterNull) {
  EXPECT_EQ(read_pairs<TaskExpression>(R"([["type","vector.completion"],["type","b"]])"),
            "error: duplicate field `type`");
  EXPECT_EQ(read_pairs<TaskExpression>(
                R"([["type","vector.function"],["skip",null],["skip",{"$jmespath":"s"}]])"),
            "error: duplicate field `skip`");
  EXPECT_EQ(read_pairs<TaskExpression>(
                R"([["type","vector.completion"],["messages",[]],["messages",[]]])"),
            "error: duplicate field `messages`");
  EXPECT_EQ(read_pairs<RemoteFunction>(R"([["type","scalar.function"],["tasks",[]],["tasks",[]]])"),
            "error: duplicate field `tasks`");
  EXPECT_EQ(
      read_pairs<InlineFunction>(
          R"([["type","vector.function"],["input_split",null],["input_split",{"$jmespath":"a"}]])"),
      "error: duplicate field `input_split`");
}

// Whatever order the keys arrive in, writing follows one declared order. The unknown "extra" key
// is dropped. Reading the written text back and writing the clone both give the same text again.
TEST(RemoteFunction, WrittenInDeclaredOrderAndReadBack) {
  const std::string_view text =
      R"({"type":"vector.function","description":"d","input_schema":{"type":"string"},"tasks":[{"type":"scalar.function","remote":"mock","name":"f","input":[1],"output":{"$special":"output"}}],"output_length":{"$jmespath":"a"},"input_split":{"$starlark":"b"},"input_merge":{"$special":"input_items_optional_context_merge"}})";
  const std::string shuffled =
      R"({"input_merge":{"$special":"input_items_optional_context_merge"},"input_split":{"$starlark":"b"},"output_length":{"$jmespath":"a"},"tasks":[{"type":"scalar.function","remote":"mock","name":"f","input":[1],"output":{"$special":"output"}}],"input_schema":{"type":"string"},"description":"d","extra":1,"type":"vector.function"})";
  // The shuffled input carries an extra key and reversed order, yet writes exactly as the
  // canonical text.
  EXPECT_EQ(round_trip<RemoteFunction>(shuffled), text);
  EXPECT_EQ(round_trip<RemoteFunction>(text), text);
  auto f = functions_test::read<RemoteFunction>(text);
  EXPECT_EQ(record::to_json(f.clone()), text);
}

// A Function is tried as remote first and only then as inline. Text that lacks a remote field,
// such as input_schema or output_length, still reads as inline. The scalar list form decides by
// length: one element after the tag is inline, three is remote.
TEST(Function, RemoteTriedBeforeInline) {
  struct Row {
    std::string_view input;
    int remote;  // 1 remote, 0 inline, -1 unreadable
  };
  // The vector row with description and input_schema but no output_length is rejected by the
  // remote reader and falls back to inline. A task of unknown type fails both readers, so it
  // surfaces only as the generic untagged text.
  const Row rows[] = {
      {R"({"type":"scalar.function","description":"d","input_schema":{"type":"string"},"tasks":[]})",
       1},
      {R"({"type":"scalar.function","description":"d","tasks":[]})", 0},
      {R"({"type":"vector.function","description":"d","input_schema":{"type":"string"},"tasks":[],"input_split":{"$jmespath":"a"}})",
       0},
      {R"({"type":"vector.function","tasks":[],"input_split":null})", 0},
      {R"(["scalar.function",[]])", 0},
      {R"(["scalar.function","d",{"type":"string"},[]])", 1},
      {R"(["vector.function",[],null])", -1},
      {R"({"type":"function","tasks":[]})", -1},
      {R"({"type":"scalar.function","description":"d","input_schema":{"type":"string"},"tasks":[{"type":"x"}]})",
       -1},
  };
  for (const Row& r : rows) {
    auto f = record::from_content<Function>(functions_test::content(r.input));
    // Unreadable rows must give exactly kNoFunction, not the message of either inner reader.
    if (r.remote < 0) {
      ASSERT_FALSE(f.ok()) << r.input;
      EXPECT_EQ("error: " + f.error().message, kNoFunction) << r.input;
    } else {
      ASSERT_TRUE(f.ok()) << r.input;
      // is_remote reports which variant was chosen, checked against the row's expectation.
      EXPECT_EQ(f.value().is_remote(), r.remote == 1) << r.input;
    }
  }
}

}  // namespace
