/*
 * Collects the map pairs an entry did not claim and serves them back as a strict map source. add
 * keeps each key as content and borrows each value already held in buffered content, buffering
 * only the others. SetAsideSource walks the pairs through SetAsideMapAccess without copying
 * values, while any non-map read first builds one full copy.
 */
#include "src/functions/executions/response/set_aside.hpp"

#include "lib/record/content_source.hpp"

namespace functions::executions::response::set_aside {
namespace {

// Yields each pair once, in arrival order; i_ advances before the callback runs, so a failing
// entry still moves past its pair.
class SetAsideMapAccess final : public record::MapAccess {
 public:
  explicit SetAsideMapAccess(const SetAside& rest) : rest_(rest) {}
  size_t size() const override { return rest_.size(); }
  record::Result<bool> next(
      base::FunctionRef<record::Status(const record::Key&, record::Source&)> entry) override {
    if (i_ >= rest_.size()) return false;
    const SetAside::Pair& pair = rest_.pairs()[i_++];
    std::string description;
    record::Key key = record::content_key(pair.key, description);
    // The value is read in place from the borrowed or owned content, never copied.
    record::ContentSource value(pair.value());
    auto st = entry(key, value);
    if (!st.ok()) return base::err(std::move(st).error());
    return true;
  }

 private:
  const SetAside& rest_;
  size_t i_ = 0;
};

}  // namespace

record::Status SetAside::add(const record::Key& key, record::Source& value) {
  Pair pair;
  pair.key = record::content_of_key(key);
  // Borrowing keeps nested subtrees from being copied once per level; the pointer stays valid only
  // while the source being read lives.
  if (const record::Content* in_place = value.content()) {
    pair.borrowed = in_place;
  } else {
    // When buffering fails, the error is returned and no pair is pushed.
    auto buffered = value.buffer();
    if (!buffered.ok()) return base::err(std::move(buffered).error());
    pair.owned = std::move(buffered).value();
  }
  pairs_.push_back(std::move(pair));
  return record::ok();
}

// Duplicates every value, borrowed ones included, into a fresh map, so the result no longer
// depends on the source.
record::Content SetAside::copy() const {
  record::ContentMap map;
  map.reserve(pairs_.size());
  for (const Pair& pair : pairs_) map.emplace_back(pair.key, pair.value());
  return record::Content(std::move(map));
}

record::Status SetAsideSource::read_any(record::Visitor& v) {
  SetAsideMapAccess map(rest_);
  return v.visit_map(map);
}

// The set-aside pairs form a map: asked for anything else, they answer as
// their buffered copy would (an invalid-type failure naming a map).
record::Result<bool> SetAsideSource::read_bool() {
  // A map copy read as a bool yields buffered content's own invalid-type failure; the integer,
  // float, string and enum readers below work the same way.
  const record::Content c = rest_.copy();
  return record::ContentSource(c).read_bool();
}
record::Result<__int128> SetAsideSource::read_integer(std::string_view expected) {
  const record::Content c = rest_.copy();
  return record::ContentSource(c).read_integer(expected);
}
record::Result<double> SetAsideSource::read_f64() {
  const record::Content c = rest_.copy();
  return record::ContentSource(c).read_f64();
}
record::Result<std::string> SetAsideSource::read_string() {
  const record::Content c = rest_.copy();
  return record::ContentSource(c).read_string();
}
record::Status SetAsideSource::read_enum(
    record::Expected expected,
    base::FunctionRef<record::Status(const record::Key&, record::Source* payload)> variant) {
  const record::Content c = rest_.copy();
  return record::ContentSource(c).read_enum(expected, variant);
}

}  // namespace functions::executions::response::set_aside
