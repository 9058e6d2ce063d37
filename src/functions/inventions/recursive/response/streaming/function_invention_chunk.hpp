// functions::inventions::recursive::response::streaming::
// function_invention_chunk::FunctionInventionChunk: one invention of a
// recursive invention chunk, its `index` followed by a function invention
// chunk held flattened in the same map.
//
// "index" is read at once and every other entry set aside; a missing index
// is reported before anything set aside is read; the invention chunk then
// takes its nine keys from the entries set aside by the rules of buffered
// content (its state's tag may be bytes or a position number there) and
// skips the rest. Written "index" first, then the invention chunk's keys.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"
#include "src/functions/inventions/response/streaming/function_invention_chunk.hpp"

namespace functions::inventions::recursive::response::streaming::function_invention_chunk {

struct FunctionInventionChunk {
  uint64_t index = 0;
  inventions::response::streaming::function_invention_chunk::FunctionInventionChunk inner;

  static constexpr std::string_view record_name = "FunctionInventionChunk";
  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&FunctionInventionChunk::index>("index"),
                     record::field<&FunctionInventionChunk::inner>("inner").flatten());
};

}  // namespace functions::inventions::recursive::response::streaming::function_invention_chunk
