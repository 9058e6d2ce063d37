/*
 * Tests the table-driven record layer. Structs declare a record_name and a fields table, or a
 * union_form; the reader turns parsed JSON content into them, and the writer emits compact JSON in
 * table order. round_trip returns either the JSON written back or the read error prefixed with
 * "error: ", so each case pins both the accepted forms and the exact message. Field options, the
 * three union forms, enumerations named through EnumNames specializations, boxes, maps and integer
 * ranges are each covered. Some tests count reads of one field through a global counter to show
 * which untagged alternatives were tried.
 */
#include "lib/record/record.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "lib/json/parse.hpp"
#include "tests/cpp/record_tables.hpp"

namespace {

using record_tables::Case;
using record_tables::content;
using record_tables::round_trip;

// Positions 0..2 map, in this order, to the names in EnumNames<Detail> below.
enum class Detail { kAuto, kLow, kHigh };

}  // namespace

// Specialized in record's namespace, outside the anonymous one. Names must match exactly, and an
// unknown name's error lists them in this order.
template <>
struct record::EnumNames<Detail> {
  static constexpr std::array<std::string_view, 3> names = {"auto", "low", "high"};
};

namespace {

// url is required. detail may be absent, null or named; an absent detail is not written.
struct Image {
  std::string url;
  std::optional<Detail> detail;
  static constexpr std::string_view record_name = "Image";
  static constexpr auto fields =
      record::fields(record::field<&Image::url>("url"), record::field<&Image::detail>("detail"));
};

// on is required, code falls back to 0 when missing, and score is written as null when absent
// instead of being left out.
struct Flags {
  bool on = false;
  uint16_t code = 0;
  std::optional<double> score;
  static constexpr std::string_view record_name = "Flags";
  static constexpr auto fields = record::fields(record::field<&Flags::on>("on"),
                                                record::field<&Flags::code>("code").with_default(),
                                                record::field<&Flags::score>("score").write_null());
};

// seed is read and type-checked like any field, but it is left out of the written JSON.
struct Seeded {
  std::string name;
  std::optional<int64_t> seed;
  static constexpr std::string_view record_name = "Seeded";
  static constexpr auto fields = record::fields(
      record::field<&Seeded::name>("name"), record::field<&Seeded::seed>("seed").never_written());
};

// image is flattened: its url and detail are read from the same map as index and note, and written
// between them in table order.
struct Entry {
  uint64_t index = 0;
  Image image;
  std::optional<std::string> note;
  static constexpr std::string_view record_name = "Entry";
  static constexpr auto fields = record::fields(record::field<&Entry::index>("index"),
                                                record::field<&Entry::image>("image").flatten(),
                                                record::field<&Entry::note>("note"));
};

// struct_variant makes its record_name show up as a struct variant in errors, as in "expected
// struct variant Part::Image with 2 elements".
struct TextPart {
  std::string text;
  static constexpr std::string_view record_name = "Part::Text";
  static constexpr bool struct_variant = true;
  static constexpr auto fields = record::fields(record::field<&TextPart::text>("text"));
};
struct ImagePart {
  Image image_url;
  std::optional<std::string> id;
  static constexpr std::string_view record_name = "Part::Image";
  static constexpr bool struct_variant = true;
  static constexpr auto fields = record::fields(record::field<&ImagePart::image_url>("image_url"),
                                                record::field<&ImagePart::id>("id"));
};
// The type key picks the alternative by name, in variant order, or by index, so "type":1 picks
// image_url. The positional form starts with the tag.
struct Part {
  std::variant<TextPart, ImagePart> value;
  static constexpr auto union_form = record::tagged("type", "Part", "text", "image_url");
};

// Both alternatives are strings, so only the single key, $jmespath or $starlark, tells them apart.
struct Expr {
  std::variant<std::string, std::string> value;
  static constexpr auto union_form = record::external("Expr", "$jmespath", "$starlark");
};

// Alternatives are tried in order, and the first that reads wins.
struct NumberOrList {
  std::variant<int64_t, std::vector<int64_t>> value;
  static constexpr auto union_form = record::untagged<2>("NumberOrList");
};

// Enough fields for the hashed name lookup, three of whose names hash alike
// (same length, first, middle and last byte).
struct Wide {
  std::optional<int64_t> a_x_b, a1x2b, a2x1b, b, c, d, e, f, g, h;
  static constexpr std::string_view record_name = "Wide";
  static constexpr auto fields = record::fields(
      record::field<&Wide::a_x_b>("a_x_b"), record::field<&Wide::a1x2b>("a1x2b"),
      record::field<&Wide::a2x1b>("a2x1b"), record::field<&Wide::b>("b"),
      record::field<&Wide::c>("c"), record::field<&Wide::d>("d"), record::field<&Wide::e>("e"),
      record::field<&Wide::f>("f"), record::field<&Wide::g>("g"), record::field<&Wide::h>("h"));
};

// a3x3b shares its length and its first, middle and last byte with the three similar names, so it
// lands among them yet must match none. It, hh and the empty key are ignored, and the output
// follows table order, not input order.
TEST(Record, ManyFieldsAreFoundByName) {
  const Case cases[] = {
      {R"({"h":8,"a2x1b":3,"a1x2b":2,"a_x_b":1,"a3x3b":0,"b":4,"hh":0,"":0})",
       R"({"a_x_b":1,"a1x2b":2,"a2x1b":3,"b":4,"h":8})"},
      {R"([1,2,3,4,5,6,7,8,9,10])",
       R"({"a_x_b":1,"a1x2b":2,"a2x1b":3,"b":4,"c":5,"d":6,"e":7,"f":8,"g":9,"h":10})"},
      {R"({"a1x2b":"x"})", "error: invalid type: string \"x\", expected i64"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip<Wide>(c.input), c.expected) << c.input;
}

// Unknown keys are skipped, null reads as absent, and a key "0" is not a position. An array must
// hold exactly two elements, with different messages for too short and too long. An enumeration
// takes its name as a string or as a one-key map with a null value; other kinds and values fail.
TEST(Record, PlainOptionalAndPositional) {
  const Case cases[] = {
      {R"({"url":"u"})", R"({"url":"u"})"},
      {R"({"detail":"low","url":"u","extra":[1]})", R"({"url":"u","detail":"low"})"},
      {R"({"url":"u","detail":null})", R"({"url":"u"})"},
      {R"({"0":"u"})", "error: missing field `url`"},
      {R"(["u","high"])", R"({"url":"u","detail":"high"})"},
      {R"(["u",null])", R"({"url":"u"})"},
      {R"(["u"])", "error: invalid length 1, expected struct Image with 2 elements"},
      {R"(["u",null,1])", "error: invalid length 3, expected 2 elements in sequence"},
      {R"({"detail":"low"})", "error: missing field `url`"},
      {R"({"url":"a","url":"b"})", R"({"url":"b"})"},  // the JSON parser keeps the last
      {R"({"url":"u","detail":"huge"})",
       "error: unknown variant `huge`, expected one of `auto`, `low`, `high`"},
      {R"({"url":"u","detail":2})", "error: invalid type: integer `2`, expected string or map"},
      {R"({"url":"u","detail":{"2":null}})",
       "error: unknown variant `2`, expected one of `auto`, `low`, `high`"},
      {R"({"url":"u","detail":true})",
       "error: invalid type: boolean `true`, expected string or map"},
      {R"({"url":"u","detail":{"low":null}})", R"({"url":"u","detail":"low"})"},
      {R"({"url":"u","detail":{"low":1}})", "error: invalid type: integer `1`, expected unit"},
      {R"({"url":5})", "error: invalid type: integer `5`, expected a string"},
      {R"(5)", "error: invalid type: integer `5`, expected struct Image"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip<Image>(c.input), c.expected) << c.input;
}

// Built by hand because the JSON parser keeps only the last of repeated keys. The second detail
// key is byte content, yet it counts as the same field as the first string key, even though that
// first value was null.
TEST(Record, DuplicateFieldEvenWhenFirstWasNull) {
  record::ContentMap m;
  m.emplace_back(record::Content(std::string("url")), record::Content(std::string("u")));
  m.emplace_back(record::Content(std::string("detail")), record::Content());
  m.emplace_back(record::Content(record::Bytes{"detail"}), record::Content(std::string("low")));
  auto r = record::from_content<Image>(record::Content(std::move(m)));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "duplicate field `detail`");
}

// Booleans accept only true and false, and u16 rejects values outside 0..65535. An integer is
// accepted for a double and written back as 3.0.
TEST(Record, ScalarsAreStrictInContent) {
  const Case cases[] = {
      {R"({"on":true})", R"({"on":true,"code":0,"score":null})"},
      {R"({"on":1})", "error: invalid type: integer `1`, expected a boolean"},
      {R"({"on":false,"code":70000})", "error: invalid value: integer `70000`, expected u16"},
      {R"({"on":false,"code":-1})", "error: invalid value: integer `-1`, expected u16"},
      {R"({"on":false,"score":3})", R"({"on":false,"code":0,"score":3.0})"},
      {R"({"code":1})", "error: missing field `on`"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip<Flags>(c.input), c.expected) << c.input;
}

// A seed given as a string fails with the i64 type error, even though the field is never written.
TEST(Record, NeverWrittenFieldIsReadButNotWritten) {
  auto r = record::from_content<Seeded>(content(R"({"name":"n","seed":-5})"));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().seed, -5);
  EXPECT_EQ(record::to_json(r.value()), R"({"name":"n"})");
  EXPECT_EQ(round_trip<Seeded>(R"({"name":"n","seed":"5"})"),
            "error: invalid type: string \"5\", expected i64");
}

// A record with a flattened field reads only from a map; an array fails as the wrong type. Missing
// fields are reported whether they belong to Entry or to the flattened Image.
TEST(Record, Flattened) {
  const Case cases[] = {
      {R"({"url":"u","index":3,"note":"n"})", R"({"index":3,"url":"u","note":"n"})"},
      {R"({"index":3})", "error: missing field `url`"},
      {R"({"url":"u"})", "error: missing field `index`"},
      {R"([3,"u"])", "error: invalid type: sequence, expected struct Entry"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip<Entry>(c.input), c.expected) << c.input;
}

// The tag may come after the fields. ["image_url"] reports length 0 because the tag has been taken
// and nothing is left for the variant's two fields.
TEST(Record, Tagged) {
  const Case cases[] = {
      {R"({"text":"hi","type":"text"})", R"({"type":"text","text":"hi"})"},
      {R"({"type":1,"image_url":{"url":"u"}})", R"({"type":"image_url","image_url":{"url":"u"}})"},
      {R"(["text","hi"])", R"({"type":"text","text":"hi"})"},
      {R"(["image_url"])",
       "error: invalid length 0, expected struct variant Part::Image with 2 elements"},
      {R"({"text":"hi"})", "error: missing field `type`"},
      {R"({"type":"video"})", "error: unknown variant `video`, expected `text` or `image_url`"},
      {R"({"type":"text"})", "error: missing field `text`"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip<Part>(c.input), c.expected) << c.input;
}

// An external union needs exactly one key naming an alternative. A bare string reads as a unit
// variant and fails, because each alternative holds a value.
TEST(Record, ExternalAndUntagged) {
  const Case expr[] = {
      {R"({"$starlark":"1"})", R"({"$starlark":"1"})"},
      {R"({"$jmespath":"a","$starlark":"b"})",
       "error: invalid value: map, expected map with a single key"},
      {R"({"$nope":"a"})", "error: unknown variant `$nope`, expected `$jmespath` or `$starlark`"},
      {R"("$jmespath")", "error: invalid type: unit variant, expected newtype variant"},
  };
  for (const auto& c : expr) EXPECT_EQ(round_trip<Expr>(c.input), c.expected) << c.input;
  // 5 reads as the integer and [1,2] as the list, while a string matches neither.
  const Case untagged[] = {
      {"5", "5"},
      {"[1,2]", "[1,2]"},
      {R"("x")", "error: data did not match any variant of untagged enum NumberOrList"},
  };
  for (const auto& c : untagged)
    EXPECT_EQ(round_trip<NumberOrList>(c.input), c.expected) << c.input;
}

// An untagged union passes over alternatives by the kinds their readers
// state, so a reader that succeeds on a kind must state it.
TEST(Record, ReadersStateEveryKindTheyRead) {
  // One sample of each content kind and shape the readers below can meet, plus a byte string added
  // separately.
  std::vector<record::Content> samples;
  for (const char* json :
       {"null", "true", "0", "5", "-5", "1.5", R"("low")", R"("x")", "[]", R"(["u"])", "[1,2]",
        R"(["text","hi"])", "{}", R"({"url":"u"})", R"({"type":"text","text":"hi"})",
        R"({"low":null})", R"({"$starlark":"1"})", R"({"a":1})"}) {
    samples.push_back(content(json));
  }
  samples.emplace_back(record::Bytes{"low"});
  // For every sample T reads, T's accepted_kinds mask must contain that sample's kind bit; samples
  // that fail to read are not checked.
  auto check = [&]<class T>(const char* name) {
    for (const auto& sample : samples) {
      if (!record::from_content<T>(sample).ok()) continue;
      EXPECT_NE(record::accepted_kinds<T>() & record::kind_bit(sample.kind()), 0)
          << name << " reads kind " << static_cast<int>(sample.kind());
    }
  };
  // T is given explicitly because nothing in the argument lets it be deduced.
  check.operator()<bool>("bool");
  check.operator()<uint16_t>("u16");
  check.operator()<int64_t>("i64");
  check.operator()<double>("f64");
  check.operator()<std::string>("string");
  check.operator()<std::optional<int64_t>>("optional");
  check.operator()<std::vector<int64_t>>("vector");
  check.operator()<record::Map<int64_t>>("map");
  check.operator()<record::Box<Image>>("box");
  check.operator()<Image>("record");
  check.operator()<Detail>("enum");
  check.operator()<Part>("tagged");
  check.operator()<Expr>("external");
  check.operator()<NumberOrList>("untagged");
}

// Untagged records told apart by `kind`, held flattened beside `index`; the
// reads of `size` are counted to show which alternatives were tried.
enum class CatKind { kCat };
enum class DogKind { kDog };

}  // namespace

template <>
struct record::EnumNames<CatKind> {
  static constexpr std::array<std::string_view, 1> names = {"cat"};
};
template <>
struct record::EnumNames<DogKind> {
  static constexpr std::array<std::string_view, 1> names = {"dog"};
};

namespace {

// Counts calls to CountedSize::read and is reset before each row.
int size_reads = 0;
struct CountedSize {
  // Counts the call, then reads a u64 as usual.
  static record::Result<uint64_t> read(record::Source& s) {
    ++size_reads;
    return record::read<uint64_t>(s);
  }
  static void write(uint64_t v, record::Sink& s) { record::write(v, s); }
};

// kind has a single name, so only "cat" reads. size goes through CountedSize, which shows whether
// the cat was tried.
struct Cat {
  CatKind kind = CatKind::kCat;
  uint64_t size = 0;
  std::optional<uint64_t> index;
  static constexpr std::string_view record_name = "Cat";
  static constexpr auto fields = record::fields(record::field<&Cat::kind>("kind"),
                                                record::field<&Cat::size, CountedSize>("size"),
                                                record::field<&Cat::index>("index"));
};
struct Dog {
  DogKind kind = DogKind::kDog;
  std::string name;
  static constexpr std::string_view record_name = "Dog";
  static constexpr auto fields =
      record::fields(record::field<&Dog::kind>("kind"), record::field<&Dog::name>("name"));
};
// discriminated_by("kind") looks at the kind key first and tries only the alternative whose kind
// reads from it.
struct Pet {
  std::variant<Cat, Dog> value;
  static constexpr auto union_form = record::untagged<2>("Pet").discriminated_by("kind");
};
struct Named {
  std::string name;
  static constexpr std::string_view record_name = "Named";
  static constexpr auto fields = record::fields(record::field<&Named::name>("name"));
};
// A pet is tried first, then Named.
struct PetOrNamed {
  std::variant<Pet, Named> value;
  static constexpr auto union_form = record::untagged<2>("PetOrNamed");
};
// Slot reads index itself and leaves every other key to the flattened union.
struct Slot {
  uint64_t index = 0;
  PetOrNamed pet;
  static constexpr std::string_view record_name = "Slot";
  static constexpr auto fields = record::fields(record::field<&Slot::index>("index"),
                                                record::field<&Slot::pet>("pet").flatten());
};

// A dog kind tries only the dog, so size is never read and is dropped. Cow matches no pet, and a
// missing kind skips Pet; both end in Named. Size -3 is read and fails, so Named is used. Size "x"
// with no name fails every alternative, and a missing index fails before any pet is tried.
TEST(Record, UntaggedInPlaceWithFlattenedRest) {
  struct Row {
    std::string_view input;
    std::string_view expected;
    int size_reads;
  };
  const Row rows[] = {
      {R"({"index":1,"kind":"cat","size":3})", R"({"index":1,"kind":"cat","size":3})", 1},
      // The holder's own `index` is not among the rest the cat reads.
      {R"({"kind":"cat","index":1,"size":3})", R"({"index":1,"kind":"cat","size":3})", 1},
      // Only the alternative `kind` names is tried; a failed try falls
      // through to the next alternative of the outer union.
      {R"({"index":1,"kind":"dog","size":3,"name":"d"})", R"({"index":1,"kind":"dog","name":"d"})",
       0},
      {R"({"index":1,"kind":"cow","name":"d"})", R"({"index":1,"name":"d"})", 0},
      {R"({"index":1,"size":3,"name":"d"})", R"({"index":1,"name":"d"})", 0},
      {R"({"index":1,"kind":"cat","size":-3,"name":"n"})", R"({"index":1,"name":"n"})", 1},
      {R"({"index":1,"kind":"cat","size":"x"})",
       "error: data did not match any variant of untagged enum PetOrNamed", 1},
      {R"({"kind":"cat","size":3})", "error: missing field `index`", 0},
  };
  for (const auto& row : rows) {
    size_reads = 0;
    EXPECT_EQ(round_trip<Slot>(row.input), row.expected) << row.input;
    EXPECT_EQ(size_reads, row.size_reads) << row.input;
  }
  // The positional form gives no cheap look: each alternative is tried.
  size_reads = 0;
  EXPECT_EQ(round_trip<Pet>(R"(["dog","d"])"), R"({"kind":"dog","name":"d"})");
  EXPECT_EQ(size_reads, 0);  // the cat failed at its `kind`
  // The array fills kind, size and index in order, and the null index is not written back.
  EXPECT_EQ(round_trip<Pet>(R"(["cat",2,null])"), R"({"kind":"cat","size":2})");
}

struct Sized {
  uint64_t size = 0;
  static constexpr std::string_view record_name = "Sized";
  static constexpr auto fields = record::fields(record::field<&Sized::size>("size"));
};
// index goes through CountedSize, so size_reads counts index reads here; the flattened Sized
// requires size.
struct Box {
  uint64_t index = 0;
  Sized sized;
  static constexpr std::string_view record_name = "Box";
  static constexpr auto fields = record::fields(record::field<&Box::index, CountedSize>("index"),
                                                record::field<&Box::sized>("sized").flatten());
};
struct BoxOrNamed {
  std::variant<Box, Named> value;
  static constexpr auto union_form = record::untagged<2>("BoxOrNamed");
};

// Without size, the box is passed over before index is read. With a bad size, index is read and
// then the box fails. With neither size nor name, nothing matches.
TEST(Record, UntaggedPassesOverAlternativeMissingAFlattenedField) {
  struct Row {
    std::string_view input;
    std::string_view expected;
    int index_reads;
  };
  const Row rows[] = {
      {R"({"index":1,"size":3})", R"({"index":1,"size":3})", 1},
      // The box's flattened record needs `size`: the box is not tried.
      {R"({"index":1,"name":"n"})", R"({"name":"n"})", 0},
      {R"({"index":1,"size":"x","name":"n"})", R"({"name":"n"})", 1},
      {R"({"index":1})", "error: data did not match any variant of untagged enum BoxOrNamed", 0},
  };
  for (const auto& row : rows) {
    size_reads = 0;
    EXPECT_EQ(round_trip<BoxOrNamed>(row.input), row.expected) << row.input;
    EXPECT_EQ(size_reads, row.index_reads) << row.input;
  }
}

// A boxed alternative reads, writes and is passed over as the value it holds.
struct BoxedCatOrNamed {
  // Box<Cat> is passed over exactly as Cat is, by its kind field.
  std::variant<record::Box<Cat>, Named> value;
  static constexpr auto union_form = record::untagged<2>("BoxedCatOrNamed");
};

TEST(Record, BoxedUntaggedAlternative) {
  struct Row {
    std::string_view input;
    std::string_view expected;
    int size_reads;
  };
  const Row rows[] = {
      {R"({"kind":"cat","size":3})", R"({"kind":"cat","size":3})", 1},
      // No `kind`: the cat is not tried.
      {R"({"size":3,"name":"n"})", R"({"name":"n"})", 0},
      {R"({"size":3})", "error: data did not match any variant of untagged enum BoxedCatOrNamed",
       0},
  };
  for (const auto& row : rows) {
    size_reads = 0;
    EXPECT_EQ(round_trip<BoxedCatOrNamed>(row.input), row.expected) << row.input;
    EXPECT_EQ(size_reads, row.size_reads) << row.input;
  }
}

// An empty box (made by default or moved from) reads as a default value;
// copies are deep.
TEST(Record, BoxValueSemantics) {
  // The variant's default is its first alternative, an empty Box<Cat>.
  EXPECT_EQ(record::to_json(BoxedCatOrNamed{}), R"({"kind":"cat","size":0})");
  record::Box<std::string> a;
  record::Box<std::string> b;
  // Empty boxes compare equal. After assignment, a holds its own copy, so later changes to b leave
  // it at "x".
  EXPECT_TRUE(a == b);
  *b = "x";
  EXPECT_FALSE(a == b);
  a = b;
  b->push_back('y');
  EXPECT_EQ(*a, "x");
  EXPECT_EQ(*b, "xy");
  // The moved-from b is empty again: it reads as an empty string and equals a new box.
  record::Box<std::string> moved = std::move(b);
  EXPECT_EQ(*moved, "xy");
  EXPECT_TRUE(std::as_const(b)->empty());  // NOLINT(bugprone-use-after-move)
  EXPECT_TRUE(b == record::Box<std::string>());
}

// set on an existing key replaces the value where it stands, so b stays first, and to_value keeps
// that order.
TEST(Record, WritesToValueAndMaps) {
  record::Map<std::vector<int64_t>> m;
  m.set("b", {1});
  m.set("a", {});
  m.set("b", {2, 3});
  EXPECT_EQ(record::to_json(m), R"({"b":[2,3],"a":[]})");
  json::Value v = record::to_value(m);
  ASSERT_TRUE(v.is_object());
  EXPECT_EQ(v.as_object()[0].first, "b");
}

// A constant tag reads and writes as the one-name enumeration CatKind does,
// errors included, and may decide an untagged union.
struct TagCat {
  // Reads only the name "cat" and writes it back.
  record::Tag<"cat"> kind;
  uint64_t size = 0;
  static constexpr std::string_view record_name = "Cat";
  static constexpr auto fields =
      record::fields(record::field<&TagCat::kind>("kind"), record::field<&TagCat::size>("size"));
};
struct TagDog {
  record::Tag<"dog"> kind;
  std::string name;
  static constexpr std::string_view record_name = "Dog";
  static constexpr auto fields =
      record::fields(record::field<&TagDog::kind>("kind"), record::field<&TagDog::name>("name"));
};
struct TagPet {
  std::variant<TagCat, TagDog> value;
  static constexpr auto union_form = record::untagged<2>("Pet").discriminated_by("kind");
};
// The same record with the one-name enumeration, to compare against TagCat.
struct EnumCat {
  CatKind kind = CatKind::kCat;
  uint64_t size = 0;
  static constexpr std::string_view record_name = "Cat";
  static constexpr auto fields =
      record::fields(record::field<&EnumCat::kind>("kind"), record::field<&EnumCat::size>("size"));
};

// Both forms must give the same output and error text in every case. A one-key map with a unit
// value, including an empty map as the value, is accepted; a wrong-case name, non-string kinds and
// a missing kind fail.
TEST(Record, ConstantTagReadsAsAOneNameEnum) {
  const Case cases[] = {
      {R"({"kind":"cat","size":1})", R"({"kind":"cat","size":1})"},
      {R"(["cat",1])", R"({"kind":"cat","size":1})"},
      {R"({"kind":{"cat":null},"size":1})", R"({"kind":"cat","size":1})"},
      {R"({"kind":{"cat":{}},"size":1})", R"({"kind":"cat","size":1})"},
      {R"({"kind":{"cat":1},"size":1})", "error: invalid type: integer `1`, expected unit"},
      {R"({"kind":"Cat","size":1})", "error: unknown variant `Cat`, expected `cat`"},
      {R"({"kind":0,"size":1})", "error: invalid type: integer `0`, expected string or map"},
      {R"({"kind":null,"size":1})", "error: invalid type: unit value, expected string or map"},
      {R"({"size":1})", "error: missing field `kind`"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round_trip<TagCat>(c.input), c.expected) << c.input;
    EXPECT_EQ(round_trip<EnumCat>(c.input), c.expected) << c.input;
  }
  // kind decides TagPet just as it does Pet: dog drops size, and cow matches nothing.
  EXPECT_EQ(round_trip<TagPet>(R"({"kind":"dog","name":"d","size":2})"),
            R"({"kind":"dog","name":"d"})");
  EXPECT_EQ(round_trip<TagPet>(R"({"kind":"cow","size":2})"),
            "error: data did not match any variant of untagged enum Pet");
}

// Enumerations of any width, with positions beyond a byte: each is stored in
// its own bytes, so a neighbour read before it keeps its value.
constexpr size_t kManyNames = 300;
// Builds 300 four-character names, v000..v299, at compile time in one char array. names holds
// views into text, so text must stay a static member.
struct ManyNames {
  static constexpr auto text = [] {
    std::array<char, kManyNames * 4> out{};
    for (size_t i = 0; i < kManyNames; ++i) {
      out[i * 4] = 'v';
      // Hundreds, tens and units digits: i = 257 gives '2', '5', '7'.
      out[i * 4 + 1] = static_cast<char>('0' + i / 100);
      out[i * 4 + 2] = static_cast<char>('0' + i / 10 % 10);
      out[i * 4 + 3] = static_cast<char>('0' + i % 10);
    }
    return out;
  }();
  static constexpr auto names = [] {
    std::array<std::string_view, kManyNames> out{};
    for (size_t i = 0; i < kManyNames; ++i) out[i] = std::string_view(text.data() + i * 4, 4);
    return out;
  }();
};
// These have no enumerators. Values are positions into the 300 names, held at the underlying
// type's width, and some lie beyond 255.
enum class Wide16 : uint16_t {};
enum class Wide32 : int32_t {};
enum class Wide64 : uint64_t {};

}  // namespace

// All three share one name list by inheriting ManyNames.
template <>
struct record::EnumNames<Wide16> : ManyNames {};
template <>
struct record::EnumNames<Wide32> : ManyNames {};
template <>
struct record::EnumNames<Wide64> : ManyNames {};

namespace {

// A u8 sits before each enumeration, so an enumeration stored at the wrong width would disturb its
// neighbour's value.
struct Widths {
  uint8_t a = 0;
  Wide16 b{};
  uint8_t c = 0;
  Wide32 d{};
  uint8_t e = 0;
  Wide64 f{};
  uint8_t g = 0;
  std::optional<Wide16> h;
  static constexpr std::string_view record_name = "Widths";
  static constexpr auto fields =
      record::fields(record::field<&Widths::a>("a"), record::field<&Widths::b>("b"),
                     record::field<&Widths::c>("c"), record::field<&Widths::d>("d"),
                     record::field<&Widths::e>("e"), record::field<&Widths::f>("f"),
                     record::field<&Widths::g>("g"), record::field<&Widths::h>("h"));
};

// Names past position 255 (v256, v257, v298, v299) must read back unchanged. The array form fills
// fields by position and drops the null h on write.
TEST(Record, EnumerationsOfEveryWidth) {
  const Case cases[] = {
      {R"({"a":1,"c":2,"e":3,"g":4,"b":"v299","d":"v256","f":"v257","h":"v298"})",
       R"({"a":1,"b":"v299","c":2,"d":"v256","e":3,"f":"v257","g":4,"h":"v298"})"},
      {R"([255,"v000",255,"v255",255,"v001",255,null])",
       R"({"a":255,"b":"v000","c":255,"d":"v255","e":255,"f":"v001","g":255})"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip<Widths>(c.input), c.expected) << c.input;
}

// Every integer width reads its whole range and fails just beyond it.
struct Integers {
  uint8_t u8 = 0;
  int8_t i8 = 0;
  uint32_t u32 = 0;
  int32_t i32 = 0;
  uint64_t u64 = 0;
  int64_t i64 = 0;
  static constexpr std::string_view record_name = "Integers";
  // with_default on each field lets a case set only what it tests; missing fields write back as 0.
  static constexpr auto fields =
      record::fields(record::field<&Integers::u8>("u8").with_default(),
                     record::field<&Integers::i8>("i8").with_default(),
                     record::field<&Integers::u32>("u32").with_default(),
                     record::field<&Integers::i32>("i32").with_default(),
                     record::field<&Integers::u64>("u64").with_default(),
                     record::field<&Integers::i64>("i64").with_default());
};

// The first two cases hold each type's extremes. The rest go one step past a bound, giving
// "invalid value", while a fraction for an integer is "invalid type".
TEST(Record, IntegerWidthsAndRanges) {
  const Case cases[] = {
      {R"({"u8":255,"i8":-128,"u32":4294967295,"i32":-2147483648,)"
       R"("u64":18446744073709551615,"i64":-9223372036854775808})",
       R"({"u8":255,"i8":-128,"u32":4294967295,"i32":-2147483648,)"
       R"("u64":18446744073709551615,"i64":-9223372036854775808})"},
      {R"({"i8":127,"i32":2147483647,"i64":9223372036854775807})",
       R"({"u8":0,"i8":127,"u32":0,"i32":2147483647,"u64":0,"i64":9223372036854775807})"},
      {R"({"u8":256})", "error: invalid value: integer `256`, expected u8"},
      {R"({"u8":-1})", "error: invalid value: integer `-1`, expected u8"},
      {R"({"i8":128})", "error: invalid value: integer `128`, expected i8"},
      {R"({"i8":-129})", "error: invalid value: integer `-129`, expected i8"},
      {R"({"u32":4294967296})", "error: invalid value: integer `4294967296`, expected u32"},
      {R"({"i32":-2147483649})", "error: invalid value: integer `-2147483649`, expected i32"},
      {R"({"u64":-1})", "error: invalid value: integer `-1`, expected u64"},
      {R"({"i64":9223372036854775808})",
       "error: invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"u8":1.5})", "error: invalid type: floating point `1.5`, expected u8"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip<Integers>(c.input), c.expected) << c.input;
}

// An optional alternative reads None and is written as null, never left out.
struct MaybeNumber {
  // null reads as the empty optional, the first alternative, and is written back as null.
  std::variant<std::optional<int64_t>, std::string> value;
  static constexpr auto union_form = record::untagged<2>("MaybeNumber");
};
struct NamedMaybe {
  std::variant<std::optional<int64_t>, std::string> value;
  // Under the key n, null reads as the empty optional and is written as {"n":null}.
  static constexpr auto union_form = record::external("NamedMaybe", "n", "s");
};

TEST(Record, OptionalAlternativeWrittenAsNull) {
  const Case untagged[] = {{"null", "null"}, {"5", "5"}, {R"("x")", R"("x")"}};
  for (const auto& c : untagged) EXPECT_EQ(round_trip<MaybeNumber>(c.input), c.expected) << c.input;
  const Case external[] = {{R"({"n":null})", R"({"n":null})"}, {R"({"n":2})", R"({"n":2})"}};
  for (const auto& c : external) EXPECT_EQ(round_trip<NamedMaybe>(c.input), c.expected) << c.input;
  // An absent map value is written as null, not dropped.
  record::Map<std::optional<int64_t>> m;
  m.set("a", std::nullopt);
  m.set("b", 1);
  EXPECT_EQ(record::to_json(m), R"({"a":null,"b":1})");
}

// A repeated key's value replaces the first in its place, made afresh: in a
// small map (looked up in order) and a large one (looked up through an index).
TEST(Record, MapRepeatedKeys) {
  // With extra = 40, distinct keys between the repeats push the map onto the indexed lookup; 0
  // keeps the in-order one.
  for (size_t extra : {0, 40}) {
    record::ContentMap m;
    auto image = [](std::optional<std::string> detail) {
      record::ContentMap fields;
      fields.emplace_back(record::Content(std::string("url")), record::Content(std::string("u")));
      if (detail) {
        fields.emplace_back(record::Content(std::string("detail")), record::Content(*detail));
      }
      return record::Content(std::move(fields));
    };
    m.emplace_back(record::Content(std::string("a")), image("low"));
    m.emplace_back(record::Content(std::string("b")), image("high"));
    for (size_t i = 0; i < extra; ++i) {
      m.emplace_back(record::Content("k" + std::to_string(i)), image(std::nullopt));
    }
    // This repeat of a has no detail, and the result has none either, so the first value's detail
    // "low" is not kept.
    m.emplace_back(record::Content(std::string("a")), image(std::nullopt));
    m.emplace_back(record::Content(std::string("b")), image("auto"));
    auto r = record::from_content<record::Map<Image>>(record::Content(std::move(m)));
    ASSERT_TRUE(r.ok()) << extra;
    const auto& entries = r.value().entries;
    // Repeats add no entries: two keys plus the extras.
    ASSERT_EQ(entries.size(), 2 + extra);
    EXPECT_EQ(entries[0].first, "a");
    EXPECT_EQ(record::to_json(entries[0].second), R"({"url":"u"})") << extra;
    EXPECT_EQ(entries[1].first, "b");
    EXPECT_EQ(record::to_json(entries[1].second), R"({"url":"u","detail":"auto"})") << extra;
  }
  record::ContentMap m;
  // Keys must be strings, so an integer key fails.
  m.emplace_back(record::Content(uint64_t{1}), record::Content(int64_t{2}));
  auto r = record::from_content<record::Map<int64_t>>(record::Content(std::move(m)));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "invalid type: integer `1`, expected a string key");
}

}  // namespace
