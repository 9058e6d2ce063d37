/*
 * Gives a flattened member the entries of its holder's map that the holder's own fields did not
 * claim. RestSource::read_any wraps the visitor in RestVisitor, which wraps the map access in
 * RestMapAccess, so the holder's map is read again and every entry whose key the holder's find
 * resolves to an own field is skipped. read_enum and buffer work on a ContentBuilder copy of that
 * filtered map. Unclaimed keeps copies for maps that cannot be read again.
 */
#include "lib/record/rest_source.hpp"

#include <utility>

#include "lib/record/content_source.hpp"

namespace record {
namespace {

bool claims(const RecordDesc& holder, const Key& key) {
  return holder.find(key) < holder.own_names.size();
}

class RestMapAccess final : public MapAccess {
 public:
  RestMapAccess(MapAccess& map, const RecordDesc& claims, size_t size)
      : map_(map), claims_(claims), size_(size) {}
  // The holder walk's count of unclaimed entries, not the whole map's size.
  size_t size() const override { return size_; }
  Result<bool> next(base::FunctionRef<Status(const Key&, Source&)> entry) override {
    for (;;) {
      bool claimed = false;
      auto more = map_.next([&](const Key& key, Source& value) -> Status {
        claimed = claims(claims_, key);
        return claimed ? ok() : entry(key, value);
      });
      // A claimed entry returns ok without reaching `entry`, so the loop asks again; with keys a
      // (own) and x, the first pass skips a and the second hands x over and returns true.
      if (!more.ok() || !more.value() || !claimed) return more;
    }
  }

 private:
  MapAccess& map_;
  const RecordDesc& claims_;
  size_t size_;
};

// Hands the holder's map, without the claimed entries, to the visitor.
class RestVisitor final : public Visitor {
 public:
  RestVisitor(Visitor& inner, const RecordDesc& claims, size_t size)
      : inner_(inner), claims_(claims), size_(size) {}
  Expected expecting() const override { return inner_.expecting(); }
  Status visit_map(MapAccess& map) override {
    RestMapAccess rest(map, claims_, size_);
    return inner_.visit_map(rest);
  }

 private:
  Visitor& inner_;
  const RecordDesc& claims_;
  size_t size_;
};

}  // namespace

Status RestSource::read_any(Visitor& v) {
  RestVisitor rest(v, claims_, size_);
  return map_.read_any(rest);
}

Status RestSource::read_enum(Expected expected,
                             base::FunctionRef<Status(const Key&, Source* payload)> variant) {
  // Only the one-entry map form could read, and how many entries are left
  // decides it: ask the buffered copy.
  QUORUM_TRY(Content rest, buffer());
  return ContentSource(rest).read_enum(expected, variant);
}

Result<Content> RestSource::buffer() {
  ContentBuilder builder;
  QUORUM_CHECK(read_any(builder));
  return builder.take();
}

Status Unclaimed::keep(const Key& key, Source& value) {
  // If buffering fails, the error is returned and nothing is appended.
  QUORUM_TRY(Content buffered, value.buffer());
  keep_buffered(key, std::move(buffered));
  return ok();
}

void Unclaimed::keep_buffered(const Key& key, Content value) {
  buffered_.emplace_back(content_of_key(key), std::move(value));
}

Status Unclaimed::read(base::FunctionRef<Status(Source& rest)> read) {
  // The entries are moved out of buffered_ into one map, so this runs once, after the walk.
  const Content rest(std::move(buffered_));
  ContentSource source(rest);
  return read(source);
}

Probe RestSource::probe(std::string_view name, base::FunctionRef<bool(Source&)> accept) {
  const bool claimed = claims(claims_, Key{Key::Kind::kStr, name, 0});
  const Probe found = map_.probe(name, [&](Source& value) { return !claimed && accept(value); });
  // A claimed name always makes the callback refuse, so a present claimed key reports kAbsent, as
  // if the rest map lacked it.
  if (claimed && (found == Probe::kAccepted || found == Probe::kRejected)) return Probe::kAbsent;
  return found;
}

}  // namespace record
