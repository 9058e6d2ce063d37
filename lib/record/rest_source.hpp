// RestSource: the entries of a map that a record holding another record
// flattened did not claim for its own fields, read in place.
//
// Reading a flattened member from buffered content or from a Python object
// seen with buffered content's rules needs no copy: such a source reads the
// same way every time, so the flattened member reads the holder's map again,
// with the holder's own keys left out. The entries keep their order and
// their keys, exactly as the buffered copy of the unclaimed entries would.
//
// Requires: `map` reads with buffered content's rules (not lenient), holds a
// map, and outlives this source.
//
// A source that need not read the same twice (a Python object read with its
// own rules) cannot be read again: the unclaimed entries are set aside as the
// holder's walk meets them (Unclaimed), and the flattened members read what
// was set aside, as one map with buffered content's rules.
#pragma once

#include <cstddef>

#include "lib/record/content.hpp"
#include "lib/record/descriptor.hpp"
#include "lib/record/source.hpp"

namespace record {

// The unclaimed entries of a lenient map, set aside in the map's order. This
// class copies each into buffered content; a map that can show its values
// in place with buffered content's rules keeps them so instead
// (MapAccess::unclaimed), falling back on this copy. Either way the
// flattened members read the same entries, succeed and fail alike, and a
// value fails to be set aside exactly where and as buffering it fails.
class Unclaimed {
 public:
  Unclaimed() = default;
  virtual ~Unclaimed() = default;
  Unclaimed(const Unclaimed&) = delete;
  Unclaimed& operator=(const Unclaimed&) = delete;

  // Sets aside the entry the walk has reached; fails as buffering its
  // value fails.
  virtual Status keep(const Key& key, Source& value);
  // Called before one of the holder's own fields reads `value`, which may
  // run code that changes what was set aside in place.
  virtual Status before_own(Source& value) {
    (void)value;
    return ok();
  }
  // Calls `read` with every entry set aside, as one map with buffered
  // content's rules; once, after the walk. `read` may read it several times.
  virtual Status read(base::FunctionRef<Status(Source& rest)> read);

 protected:
  // Appends an entry already buffered.
  void keep_buffered(const Key& key, Content value);

 private:
  ContentMap buffered_;
};

class RestSource final : public StrictSource {
 public:
  // `holder`: the record whose own fields claim keys; `size`: how many
  // entries of `map` it left unclaimed.
  RestSource(Source& map, const RecordDesc& holder, size_t size)
      : map_(map), claims_(holder), size_(size) {}

  Status read_any(Visitor& v) override;
  bool is_none() override { return false; }
  // The rest is a map: asked for anything else, it fails as the whole map
  // does.
  Result<bool> read_bool() override { return map_.read_bool(); }
  Result<__int128> read_integer(std::string_view expected) override {
    return map_.read_integer(expected);
  }
  Result<double> read_f64() override { return map_.read_f64(); }
  Result<std::string> read_string() override { return map_.read_string(); }
  Status read_enum(Expected expected,
                   base::FunctionRef<Status(const Key&, Source* payload)> variant) override;
  Result<Content> buffer() override;
  Probe probe(std::string_view name, base::FunctionRef<bool(Source&)> accept) override;

 private:
  Source& map_;
  const RecordDesc& claims_;
  size_t size_;
};

}  // namespace record
