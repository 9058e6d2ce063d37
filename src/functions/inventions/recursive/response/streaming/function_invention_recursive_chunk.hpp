// FunctionInventionRecursiveChunk: one streamed chunk of a recursive function
// invention, a run that reports several inventions, or the accumulation of
// several chunks.
//
// Fields in declared order, the order of every form, of the missing-field
// checks and of the random draws: id, inventions (index-bearing invention
// chunks, in arrival order; indexes need not be distinct or ordered),
// inventions_errors? (a boolean: from Python, any object's truth value),
// created, object (scalar or vector recursive chunk), usage?. Optional
// fields are absent when missing or null and left out when written. The
// record has no error of its own: errors travel inside the inventions.
//
// A plain value owning its texts, lists and records; copies are deep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/completions/response/merge.hpp"
#include "src/agent/completions/response/usage.hpp"
#include "src/functions/inventions/recursive/response/streaming/function_invention_chunk.hpp"
#include "src/functions/inventions/recursive/response/streaming/object.hpp"

namespace functions::inventions::recursive::response::streaming::
    function_invention_recursive_chunk {

namespace merge = agent::completions::response::merge;

struct FunctionInventionRecursiveChunk {
  std::string id;
  std::vector<function_invention_chunk::FunctionInventionChunk> inventions;
  std::optional<bool> inventions_errors;
  uint64_t created = 0;
  object::Object object = object::Object::kScalar;
  std::optional<agent::completions::response::usage::Usage> usage;

  static constexpr std::string_view record_name = "FunctionInventionRecursiveChunk";
  static constexpr bool random_guard = true;
  static constexpr auto fields = record::fields(
      record::field<&FunctionInventionRecursiveChunk::id>("id"),
      record::field<&FunctionInventionRecursiveChunk::inventions>("inventions"),
      record::field<&FunctionInventionRecursiveChunk::inventions_errors>("inventions_errors"),
      record::field<&FunctionInventionRecursiveChunk::created>("created"),
      record::field<&FunctionInventionRecursiveChunk::object>("object"),
      record::field<&FunctionInventionRecursiveChunk::usage>("usage"));

  // Merges a later chunk into this accumulated one:
  //  1. each later invention merges into the first invention here with the
  //     same index (the search includes inventions appended by this merge)
  //     by the invention chunk's push, or is appended as a copy;
  //  2. inventions_errors becomes true when the later one is true, and is
  //     otherwise kept (an absent one stays absent);
  //  3. usage: a copy of the later one while absent here, else summed;
  //  4. id, created and object keep this chunk's values.
  // Fails only when a usage sum overflows at any depth; this chunk is then
  // partly merged and is to be discarded.
  merge::Status push(const FunctionInventionRecursiveChunk& later);
};

}  // namespace
   // functions::inventions::recursive::response::streaming::function_invention_recursive_chunk
