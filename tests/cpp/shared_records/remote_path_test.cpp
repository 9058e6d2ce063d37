// RemotePath: reading from buffered content (map and list forms, tags by
// text, bytes or position), the written form, keys and random locators.
#include "src/remote/remote_path.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "src/random_values.hpp"
#include "tests/cpp/shared_records/content.hpp"

namespace {

using record::Content;
using record::ContentSeq;
using remote::Remote;
using remote::RemotePath;
using shared_records_test::content;
using shared_records_test::map_of;
using shared_records_test::read_error;

// Turns a literal into std::string so the Content built from it is a string value.
std::string str(const char* s) { return s; }

// Fields may arrive in any order. Fields that belong to another variant, such as owner on mock,
// are dropped. The list form gives the tag and then the fields in order. The tag may also be a
// variant index (2 is mock) or bytes. In the positional map, remote 1 selects filesystem and the
// keys 0, 1, 2 fill owner, repository and commit.
TEST(RemotePath, ReadsWritesAndKeys) {
  struct Case {
    Content in;
    const char* json;
    const char* key;
  } cases[] = {
      {content(R"({"remote":"filesystem","owner":"a","repository":"b","commit":"c"})"),
       R"({"remote":"filesystem","owner":"a","repository":"b","commit":"c"})", "filesystem/a/b/c"},
      {content(R"({"commit":"c","owner":"a","remote":"github","repository":"b"})"),
       R"({"remote":"github","owner":"a","repository":"b","commit":"c"})", "github/a/b/c"},
      {content(R"({"remote":"mock","name":"x","owner":"y"})"), R"({"remote":"mock","name":"x"})",
       "mock/x"},
      {content(R"({"remote":"mock","name":""})"), R"({"remote":"mock","name":""})", "mock/"},
      {content(R"(["github"," a ","b","c"])"),
       R"({"remote":"github","owner":" a ","repository":"b","commit":"c"})", "github/ a /b/c"},
      {content(R"([2,"n"])"), R"({"remote":"mock","name":"n"})", "mock/n"},
      {map_of({{"remote", Content(record::Bytes{"mock"})}, {"name", Content(str("b"))}}),
       R"({"remote":"mock","name":"b"})", "mock/b"},
      // Fields by position within the variant.
      {Content(record::ContentMap{{Content(str("remote")), Content(uint64_t{1})},
                                  {Content(uint64_t{2}), Content(str("c"))},
                                  {Content(uint64_t{0}), Content(str("a"))},
                                  {Content(uint64_t{1}), Content(str("b"))}}),
       R"({"remote":"filesystem","owner":"a","repository":"b","commit":"c"})", "filesystem/a/b/c"},
  };
  // ASSERT ends the test at the first case that fails to read, so value() below only runs after a
  // successful read.
  for (const auto& c : cases) {
    auto r = record::from_content<RemotePath>(c.in);
    ASSERT_TRUE(r.ok()) << c.json << ": " << r.error().message;
    EXPECT_EQ(record::to_json(r.value()), c.json);
    // The key keeps spaces inside fields exactly, so " a " gives "github/ a /b/c", and an empty
    // name still leaves its trailing slash.
    EXPECT_EQ(r.value().key(), c.key);
  }
}

// Tags are case-sensitive, so "Mock" is unknown. A numeric tag must be below 3, and any other
// non-string tag reports "expected variant identifier". The list form counts only the elements
// after the tag, so ["github","a","b"] reports length 2. A repeated key fails even when both
// values are equal.
TEST(RemotePath, ReadingErrors) {
  struct Case {
    Content in;
    const char* expected;
  } cases[] = {
      {content(R"({"remote":"Mock","name":"x"})"),
       "unknown variant `Mock`, expected one of `github`, `filesystem`, `mock`"},
      {content(R"({"owner":"a"})"), "missing field `remote`"},
      {content(R"([])"), "missing field `remote`"},
      {content(R"({"remote":"github","owner":"a","repository":"b"})"), "missing field `commit`"},
      {content(R"({"remote":"filesystem","commit":"c"})"), "missing field `owner`"},
      {content(R"({"remote":"mock"})"), "missing field `name`"},
      {content(R"({"remote":3,"name":"x"})"),
       "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {content(R"({"remote":true,"name":"x"})"),
       "invalid type: boolean `true`, expected variant identifier"},
      {content(R"({"remote":null,"name":"x"})"),
       "invalid type: unit value, expected variant identifier"},
      {content(R"({"remote":-1,"name":"x"})"),
       "invalid type: integer `-1`, expected variant identifier"},
      {content(R"({"remote":1.0,"name":"x"})"),
       "invalid type: floating point `1.0`, expected variant identifier"},
      {content(R"({"remote":["mock"],"name":"x"})"),
       "invalid type: sequence, expected variant identifier"},
      {content(R"({"remote":"","name":"x"})"),
       "unknown variant ``, expected one of `github`, `filesystem`, `mock`"},
      {content(R"({"remote":"mock","name":1})"), "invalid type: integer `1`, expected a string"},
      {map_of({{"remote", Content(str("mock"))}, {"remote", Content(str("mock"))}}),
       "duplicate field `remote`"},
      {map_of({{"remote", Content(str("mock"))},
               {"name", Content(str("a"))},
               {"name", Content(str("b"))}}),
       "duplicate field `name`"},
      {content(R"(["github","a","b"])"),
       "invalid length 2, expected struct variant RemotePath::Github with 3 elements"},
      {content(R"(["filesystem"])"),
       "invalid length 0, expected struct variant RemotePath::Filesystem with 3 elements"},
      {content(R"(["mock"])"),
       "invalid length 0, expected struct variant RemotePath::Mock with 1 element"},
      {content(R"(["mock","a","b"])"), "invalid length 2, expected 1 element in sequence"},
      {content(R"("github")"),
       R"(invalid type: string "github", expected internally tagged enum RemotePath)"},
      {content(R"(null)"), "invalid type: unit value, expected internally tagged enum RemotePath"},
  };
  // read_error gives "ok" when a read succeeds, so a case that should fail but reads shows up as
  // "ok" against the expected message.
  for (const auto& c : cases) EXPECT_EQ(read_error<RemotePath>(c.in), c.expected) << c.expected;
}

// Fields are joined with '/' without escaping, so a slash inside owner or repository lets two
// different paths share the key github/a/b/c/d.
TEST(RemotePath, KeysJoinFieldsUnescaped) {
  RemotePath a{RemotePath::Github{"a/b", "c", "d"}};
  RemotePath b{RemotePath::Github{"a", "b/c", "d"}};
  RemotePath fs{RemotePath::Filesystem{"a", "b/c", "d"}};
  EXPECT_EQ(a.key(), "github/a/b/c/d");
  EXPECT_EQ(a.key(), b.key());
  EXPECT_EQ(fs.key(), "filesystem/a/b/c/d");
  // display gives the lowercase tag, which is also the first segment of every key.
  EXPECT_EQ(remote::display(Remote::kGithub), "github");
  EXPECT_EQ(remote::display(Remote::kFilesystem), "filesystem");
  EXPECT_EQ(remote::display(Remote::kMock), "mock");
  // remote() reports the variant kind, independent of the field values.
  EXPECT_EQ(fs.remote(), Remote::kFilesystem);
}

// The draw reads the kind first and then the fields in order. An empty buffer still succeeds,
// giving github with empty fields.
TEST(RemotePathRandom, DrawsKindThenFields) {
  struct Case {
    std::vector<uint8_t> bytes;
    const char* key;
  } cases[] = {
      {{}, "github///"},
      // choose(3) of 0x00000000 is github; then owner "o" (length 1 from the
      // back byte, 1 mod 2), and the buffer is used up.
      {{0, 0, 0, 0, 'o', 1}, "github/o//"},
      // 0x60000000 * 3 >> 32 = 1: filesystem.
      {{0, 0, 0, 0x60}, "filesystem///"},
      // 0xFFFFFFFF: mock; name "ab" (2 mod 3).
      {{0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 2}, "mock/ab"},
  };
  for (const auto& c : cases) {
    rng::Unstructured u(c.bytes);
    auto r = record::draw<RemotePath>(u);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().key(), c.key);
    // Checking that every byte was used catches a change in draw order even when the key still
    // matches.
    EXPECT_TRUE(u.is_empty()) << c.key;
  }
}

// with_recursion_guard marks a RemotePath construction as running. A second draw on an empty
// source inside it fails with kNotEnoughData rather than nesting.
TEST(RemotePathRandom, RecursionGuard) {
  rng::Unstructured empty(std::span<const uint8_t>{});
  auto nested =
      rng::with_recursion_guard<RemotePath>(empty, [&] { return record::draw<RemotePath>(empty); });
  ASSERT_FALSE(nested.ok());
  EXPECT_EQ(nested.error(), rng::BuildError::kNotEnoughData);
}

}  // namespace
