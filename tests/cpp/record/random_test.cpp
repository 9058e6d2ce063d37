#include "lib/record/random.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

std::vector<uint8_t> le32(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> out;
  for (uint32_t w : words) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
  }
  return out;
}

// Every draw policy on one record, drawn in table order.
struct Drawn {
  uint64_t index = 0;
  uint64_t small = 0;
  std::optional<std::string> pick;
  std::vector<uint64_t> counts;
  std::vector<bool> capped;
  std::string untouched = "kept";
  static constexpr std::string_view record_name = "Drawn";
  static constexpr auto fields =
      record::fields(record::field<&Drawn::index>("index"),
                     record::field<&Drawn::small>("small").draw(record::draws::u8),
                     record::field<&Drawn::pick>("pick").draw(record::draws::one_of("a", "b", "c")),
                     record::field<&Drawn::counts>("counts").draw(record::draws::u16),
                     record::field<&Drawn::capped>("capped").draw(record::draws::up_to(2)),
                     record::field<&Drawn::untouched>("untouched").draw(record::draws::skip));
};

TEST(RandomFromTable, PoliciesDrawInTableOrder) {
  std::vector<uint8_t> bytes = le32({0xFFFFFFFF});          // index: a 32-bit draw
  bytes.push_back(7);                                       // small: one byte
  bytes.push_back(1);                                       // pick: present ...
  for (uint8_t b : le32({0xAAAAAAAA})) bytes.push_back(b);  // ... the middle of three
  for (uint8_t b : {1, 0x34, 0x12, 0}) bytes.push_back(b);  // counts: one 16-bit item
  for (uint8_t b : {1, 1, 1, 0, 1, 1}) bytes.push_back(b);  // capped: two items, then no boolean
  rng::Unstructured u(bytes);
  auto r = record::random_from_table<Drawn>(u);
  ASSERT_TRUE(r.ok());
  const Drawn& d = r.value();
  EXPECT_EQ(d.index, 0xFFFFFFFFu);
  EXPECT_EQ(d.small, 7u);
  EXPECT_EQ(d.pick, "b");
  EXPECT_EQ(d.counts, (std::vector<uint64_t>{0x1234}));
  EXPECT_EQ(d.capped, (std::vector<bool>{true, false}));
  EXPECT_EQ(d.untouched, "kept");
  EXPECT_EQ(u.remaining(), 2u);
}

// A union draws its choice of alternative first, then the alternative in
// its place: a record alternative by its own table.
struct Inner {
  uint8_t a = 0;
  std::optional<uint16_t> b;
  static constexpr std::string_view record_name = "Inner";
  static constexpr auto fields =
      record::fields(record::field<&Inner::a>("a"), record::field<&Inner::b>("b"));
};
struct Choice {
  std::variant<bool, Inner> value;
  static constexpr auto union_form = record::untagged<2>("Choice");
};

TEST(RandomFromTable, UnionChoosesThenDrawsTheAlternative) {
  {
    std::vector<uint8_t> bytes = le32({0xFFFFFFFF});             // the second of two alternatives
    for (uint8_t b : {9, 1, 0x34, 0x12, 5}) bytes.push_back(b);  // a, then b present
    rng::Unstructured u(bytes);
    auto r = record::random_from_table<Choice>(u);
    ASSERT_TRUE(r.ok());
    const Inner* inner = std::get_if<Inner>(&r.value().value);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->a, 9u);
    EXPECT_EQ(inner->b, std::optional<uint16_t>(0x1234));
    EXPECT_EQ(u.remaining(), 1u);
  }
  {
    std::vector<uint8_t> bytes = le32({0x7FFFFFFF});  // the first alternative
    bytes.push_back(1);
    rng::Unstructured u(bytes);
    auto r = record::random_from_table<Choice>(u);
    ASSERT_TRUE(r.ok());
    const bool* drawn = std::get_if<bool>(&r.value().value);
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(*drawn);
    EXPECT_EQ(u.remaining(), 0u);
  }
}

// A constant tag draws what a one-name enumeration draws: one 32-bit choice,
// so that records holding either draw alike from the same bytes.
enum class One { kOnly };
}  // namespace
template <>
struct record::EnumNames<One> {
  static constexpr std::array<std::string_view, 1> names = {"only"};
};
namespace {

TEST(RandomFromTable, ConstantTagDrawsAsAOneNameEnum) {
  const std::vector<uint8_t> bytes = le32({0x12345678, 0x9ABCDEF0});
  rng::Unstructured by_enum(bytes);
  rng::Unstructured by_tag(bytes);
  ASSERT_TRUE(record::draw<One>(by_enum).ok());
  ASSERT_TRUE(record::draw<record::Tag<"only">>(by_tag).ok());
  EXPECT_EQ(by_tag.remaining(), 4u);
  EXPECT_EQ(by_tag.remaining(), by_enum.remaining());
}

// The guard options: a construction begun on a used-up buffer fails while
// another such construction under the same guard is still running.
struct Guarded {
  std::string name;
  static constexpr std::string_view record_name = "Guarded";
  static constexpr bool random_guard = true;
  static constexpr auto fields = record::fields(record::field<&Guarded::name>("name"));
};
struct SharedTag {};
template <class T>
struct Tagged {
  std::variant<std::string, T> value;
  static constexpr auto union_form = record::untagged<2>("Tagged");
  using random_guard_tag = SharedTag;
};
struct Unguarded {
  std::string name;
  static constexpr std::string_view record_name = "Unguarded";
  static constexpr auto fields = record::fields(record::field<&Unguarded::name>("name"));
};

template <class Tag, class T>
bool nested_draw_ok() {
  rng::Unstructured empty({});
  auto r = rng::with_recursion_guard<Tag>(empty, [&] { return record::draw<T>(empty); });
  return r.ok();
}

TEST(RandomFromTable, GuardOptions) {
  EXPECT_FALSE((nested_draw_ok<Guarded, Guarded>()));
  EXPECT_FALSE((nested_draw_ok<SharedTag, Tagged<bool>>()));
  EXPECT_FALSE((nested_draw_ok<SharedTag, Tagged<int32_t>>()));
  EXPECT_TRUE((nested_draw_ok<Guarded, Unguarded>()));
  EXPECT_TRUE((nested_draw_ok<Unguarded, Guarded>()));
}

}  // namespace
