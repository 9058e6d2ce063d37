// Reading an index-bearing entry without copying what it sets aside.
//
// An entry (a task of a function execution) takes its own keys and hands
// every other key, in arrival order, to the record it holds flattened. The
// framework's flattened reading copies each set-aside value into buffered
// content. A task entry is always read from buffered content (it is a member
// of an untagged union), and the execution it holds holds task entries in
// turn; copying there would copy every nested subtree once per level, so a
// deep chain of executions would cost work quadratic in its size. Here a
// value that already stands in buffered content is borrowed in place, and
// only a value read from a Python object is buffered (once).
//
// Lifetimes: the pairs borrow from the source the entry is read from and are
// dropped before that read returns.
#pragma once

#include <bitset>
#include <utility>
#include <vector>

#include "lib/record/record.hpp"

namespace functions::executions::response::set_aside {

// The pairs an entry did not claim: each key owned, each value borrowed from
// buffered content or owned when it came from elsewhere.
class SetAside {
 public:
  // Fails only when a value read from elsewhere cannot be buffered.
  record::Status add(const record::Key& key, record::Source& value);
  size_t size() const { return pairs_.size(); }
  record::Content copy() const;

  struct Pair {
    record::Content key;
    const record::Content* borrowed = nullptr;
    record::Content owned;
    const record::Content& value() const { return borrowed ? *borrowed : owned; }
  };
  const std::vector<Pair>& pairs() const { return pairs_; }

 private:
  std::vector<Pair> pairs_;
};

// The set-aside pairs as a map source, read with the strict rules of
// buffered content.
class SetAsideSource final : public record::Source {
 public:
  // Requires: `rest` outlives this source.
  explicit SetAsideSource(const SetAside& rest) : rest_(rest) {}

  record::Status read_any(record::Visitor& v) override;
  bool is_none() override { return false; }
  record::Result<bool> read_bool() override;
  record::Result<__int128> read_integer(std::string_view expected) override;
  record::Result<double> read_f64() override;
  record::Result<std::string> read_string() override;
  record::Status read_enum(
      record::Expected expected,
      base::FunctionRef<record::Status(const record::Key&, record::Source* payload)> variant)
      override;
  record::Result<record::Content> buffer() override { return rest_.copy(); }
  bool lenient() const override { return false; }

 private:
  const SetAside& rest_;
};

// Reads an entry record T (own fields, then one field marked flatten()) from
// a map, with the framework's rules: own keys claimed by exact name, a
// repeated own key failing, the first missing required own field failing
// after the walk, then the flattened record read from the other pairs.
template <record::Record T>
class EntryVisitor final : public record::Visitor {
 public:
  static constexpr size_t kFields = record::detail::field_count<T>();

  explicit EntryVisitor(T& out) : out_(out) {}
  record::Expected expecting() const override { return record::detail::record_expecting<T>(); }

  record::Status visit_map(record::MapAccess& map) override {
    std::bitset<kFields + 1> seen;
    SetAside rest;
    for (;;) {
      auto more = map.next([&](const record::Key& key, record::Source& value) -> record::Status {
        record::Status st = record::ok();
        bool claimed = false;
        size_t position = 0;
        record::detail::for_each(T::fields, [&](auto index, const auto& f) {
          if (claimed || f.flattened()) return;
          if (key.names(f.name, position)) {
            claimed = true;
            if (seen[index]) {
              st = record::fail(record::Message::duplicate_field(f.name));
            } else {
              seen[index] = true;
              st = record::detail::read_member(f, out_, value);
            }
          }
          ++position;
        });
        if (claimed || !st.ok()) return st;
        return rest.add(key, value);
      });
      if (!more.ok()) return base::err(std::move(more).error());
      if (!more.value()) break;
    }
    record::Status st = record::ok();
    record::detail::for_each(T::fields, [&](auto index, const auto& f) {
      if (!st.ok() || seen[index] || f.flattened()) return;
      if (f.required()) st = record::fail(record::Message::missing_field(f.name));
    });
    if (!st.ok()) return st;
    record::detail::for_each(T::fields, [&](auto, const auto& f) {
      if (!st.ok() || !f.flattened()) return;
      SetAsideSource source(rest);
      st = record::detail::read_member(f, out_, source);
    });
    return st;
  }

 private:
  T& out_;
};

// Traits for an entry record: read by EntryVisitor, written as the framework
// writes any record.
template <record::Record T>
struct EntryTraits {
  static record::Result<T> read(record::Source& s) {
    T out{};
    EntryVisitor<T> v(out);
    auto st = s.read_any(v);
    if (!st.ok()) return base::err(std::move(st).error());
    return out;
  }
  static void write(const T& v, record::Sink& s) {
    s.begin_map(record::detail::field_count<T>());
    record::write_entries(v, s);
    s.end_map();
  }
};

}  // namespace functions::executions::response::set_aside
