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
#pragma once

#include <cstddef>

#include "lib/record/descriptor.hpp"
#include "lib/record/source.hpp"

namespace record {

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
