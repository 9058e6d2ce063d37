// Readers and writers of the value types records hold: scalars, optional
// values, lists, insertion-ordered maps, heap boxes and free JSON values.
#pragma once

#include <array>
#include <bitset>
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "lib/json/value.hpp"
#include "lib/record/errors.hpp"
#include "lib/record/record_traits.hpp"
#include "lib/record/sink.hpp"
#include "lib/record/source.hpp"
#include "lib/record/table.hpp"

namespace record {

// ---------------------------------------------------------------------------
// Scalars, optional values, lists, maps and free JSON values.

template <>
struct Traits<bool> {
  static constexpr Kinds kAccepts = kind_bit(Content::Kind::kBool);
  static Result<bool> read(Source& s) { return s.read_bool(); }
  static void write(bool v, Sink& s) { s.boolean(v); }
};

template <class I>
constexpr std::string_view integer_name() {
  if constexpr (std::is_same_v<I, uint8_t>) return "u8";
  if constexpr (std::is_same_v<I, uint16_t>) return "u16";
  if constexpr (std::is_same_v<I, uint32_t>) return "u32";
  if constexpr (std::is_same_v<I, uint64_t>) return "u64";
  if constexpr (std::is_same_v<I, int8_t>) return "i8";
  if constexpr (std::is_same_v<I, int16_t>) return "i16";
  if constexpr (std::is_same_v<I, int32_t>) return "i32";
  if constexpr (std::is_same_v<I, int64_t>) return "i64";
}

template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) struct Traits<I> {
  static constexpr Kinds kAccepts = kIntegerKinds;
  static Result<I> read(Source& s) {
    auto r = s.read_integer(integer_name<I>());
    if (!r.ok()) return base::err(std::move(r).error());
    __int128 v = r.value();
    if (v < static_cast<__int128>(std::numeric_limits<I>::min()) ||
        v > static_cast<__int128>(std::numeric_limits<I>::max())) {
      return fail(Message::invalid_value(v < 0 ? Unexpected::i64(static_cast<int64_t>(v))
                                               : Unexpected::u64(static_cast<uint64_t>(v)),
                                         integer_name<I>()));
    }
    return static_cast<I>(v);
  }
  static void write(I v, Sink& s) {
    if constexpr (std::is_signed_v<I>) {
      s.i64(v);
    } else {
      s.u64(v);
    }
  }
};

template <>
struct Traits<double> {
  static constexpr Kinds kAccepts = kIntegerKinds | kind_bit(Content::Kind::kF64);
  static Result<double> read(Source& s) { return s.read_f64(); }
  static void write(double v, Sink& s) { s.f64(v); }
};

template <>
struct Traits<std::string> {
  static constexpr Kinds kAccepts =
      kind_bit(Content::Kind::kString) | kind_bit(Content::Kind::kBytes);
  static Result<std::string> read(Source& s) { return s.read_string(); }
  static void write(const std::string& v, Sink& s) { s.string(v); }
};

template <class T>
struct Traits<std::optional<T>> {
  static constexpr Kinds kAccepts = kind_bit(Content::Kind::kNone) | accepted_kinds<T>();
  static Result<std::optional<T>> read(Source& s) {
    if (s.is_none()) return std::optional<T>();
    auto r = Traits<T>::read(s);
    if (!r.ok()) return base::err(std::move(r).error());
    return std::optional<T>(std::move(r).value());
  }
  static void write(const std::optional<T>& v, Sink& s) {
    if (v) {
      Traits<T>::write(*v, s);
    } else {
      s.null();
    }
  }
};

// How read_list fills a list of one item type: one table per item type.
struct ListOps {
  void (*reserve)(void* list, size_t count);
  // Reads an item and appends it.
  Status (*read_back)(Source& s, void* list);
};

// Reads a sequence into `list` (an empty list), item by item.
Status read_list(Source& s, void* list, const ListOps& ops);

namespace detail {

template <class T>
Status read_list_item(Source& s, void* list) {
  auto& items = *static_cast<std::vector<T>*>(list);
  if constexpr (std::is_same_v<T, bool>) {
    QUORUM_TRY(bool item, Traits<bool>::read(s));
    items.push_back(item);
    return ok();
  } else {
    // A record or union is read in its place in the list, not moved there
    // once read.
    return read_into(s, items.emplace_back());
  }
}
template <class T>
inline constexpr ListOps kListOps{
    [](void* list, size_t count) { static_cast<std::vector<T>*>(list)->reserve(count); },
    &read_list_item<T>};

}  // namespace detail

template <class T>
struct Traits<std::vector<T>> {
  static constexpr Kinds kAccepts = kind_bit(Content::Kind::kSeq);
  static Result<std::vector<T>> read(Source& s) {
    std::vector<T> out;
    QUORUM_CHECK(read_list(s, &out, detail::kListOps<T>));
    return out;
  }
  // Reads into `out` in place (record::read_into).
  static Status read_into(Source& s, std::vector<T>& out) {
    out.clear();
    return read_list(s, &out, detail::kListOps<T>);
  }
  static void write(const std::vector<T>& v, Sink& s) {
    s.begin_seq(v.size());
    for (const auto& item : v) Traits<T>::write(item, s);
    s.end_seq();
  }
};

// An insertion-ordered map from text keys; a repeated key replaces the value
// in the first key's position.
template <class V>
struct Map {
  std::vector<std::pair<std::string, V>> entries;

  const V* find(std::string_view key) const {
    for (const auto& [k, v] : entries) {
      if (k == key) return &v;
    }
    return nullptr;
  }
  V* find(std::string_view key) {
    for (auto& [k, v] : entries) {
      if (k == key) return &v;
    }
    return nullptr;
  }
  void set(std::string key, V value) {
    if (V* existing = find(key)) {
      *existing = std::move(value);
    } else {
      entries.emplace_back(std::move(key), std::move(value));
    }
  }
  friend bool operator==(const Map&, const Map&) = default;
};

// How read_map and write_map reach the entries of one map type: one table
// per value type, the value read and written by its type's MemberOps row.
// Entries lie `stride` bytes apart, each with its key and value at the
// offsets given.
struct MapOps {
  const MemberOps* value;
  void (*reserve)(void* map, size_t count);
  // The value of the entry at `at` made afresh (default-made), where `at`
  // past the last entry appends an entry under `key`.
  void* (*fresh)(void* map, size_t at, std::string_view key);
  // The first entry, and the count of entries in `count`.
  const char* (*entries)(const void* map, size_t& count);
  size_t stride;
  size_t key_offset;
  size_t value_offset;
};

// Reads a map into `map` (an empty map), entry by entry; writes one.
Status read_map(Source& s, void* map, const MapOps& ops);
void write_map(const void* map, Sink& s, const MapOps& ops);

namespace detail {

template <class V>
using MapEntry = std::pair<std::string, V>;
template <class V>
inline constexpr MapOps kMapOps{
    &kMemberOps<V, UseTraits>,
    [](void* map, size_t count) { static_cast<Map<V>*>(map)->entries.reserve(count); },
    [](void* map, size_t at, std::string_view key) -> void* {
      auto& entries = static_cast<Map<V>*>(map)->entries;
      if (at < entries.size()) return &(entries[at].second = V{});
      return &entries.emplace_back(std::string(key), V{}).second;
    },
    [](const void* map, size_t& count) {
      const auto& entries = static_cast<const Map<V>*>(map)->entries;
      count = entries.size();
      return reinterpret_cast<const char*>(entries.data());
    },
    sizeof(MapEntry<V>),
    member_offset(&MapEntry<V>::first),
    member_offset(&MapEntry<V>::second)};

}  // namespace detail

template <class V>
struct Traits<Map<V>> {
  static constexpr Kinds kAccepts = kind_bit(Content::Kind::kMap);
  static Result<Map<V>> read(Source& s) {
    Map<V> out;
    QUORUM_CHECK(read_map(s, &out, detail::kMapOps<V>));
    return out;
  }
  static void write(const Map<V>& m, Sink& s) { write_map(&m, s, detail::kMapOps<V>); }
};

// A value held on the heap: for a record that contains a record of its own
// type (a schema's item schema), or a large union alternative that would
// otherwise widen every value of its union. Copies are deep, so the holder
// stays a plain value; reading, writing and comparing are those of T.
//
// An empty box (made by default, or moved from) holds no allocation and reads
// as T{}; the first change through a non-const access allocates. A union
// reader makes an empty value for every value it reads, so an empty box must
// cost nothing.
template <class T>
class Box {
 public:
  using element_type = T;

  Box() noexcept = default;
  // Implicit, so that a union holding a boxed alternative is made from a T
  // as it was before the box.
  Box(T v) : p_(std::make_unique<T>(std::move(v))) {}  // NOLINT(google-explicit-constructor)
  Box(const Box& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;
  ~Box() = default;

  T& operator*() {
    if (!p_) p_ = std::make_unique<T>();
    return *p_;
  }
  const T& operator*() const { return p_ ? *p_ : empty(); }
  T* operator->() { return &**this; }
  const T* operator->() const { return &**this; }

  friend bool operator==(const Box& a, const Box& b) requires std::equality_comparable<T> {
    return *a == *b;
  }

 private:
  static const T& empty() {
    static const T value{};
    return value;
  }

  std::unique_ptr<T> p_;
};

template <class T>
struct Traits<Box<T>> {
  static constexpr Kinds kAccepts = accepted_kinds<T>();
  static Result<Box<T>> read(Source& s) {
    auto r = Traits<T>::read(s);
    if (!r.ok()) return base::err(std::move(r).error());
    return Box<T>(std::move(r).value());
  }
  static void write(const Box<T>& v, Sink& s) { Traits<T>::write(*v, s); }
};

// Free JSON values: each kind read as itself (a boolean is never an integer).
template <>
struct Traits<json::Value> {
  static Result<json::Value> read(Source& s);
  static void write(const json::Value& v, Sink& s);
};

}  // namespace record
