// FunctionInventionRecursive: the final recursive function invention, made
// from an accumulated chunk by `from`: the six fields of
// FunctionInventionRecursiveChunk with final inventions, inventions_errors
// a boolean (from Python, any object's truth value, None false), the final
// object tag and a required usage. Every key is always written.
//
// A plain value owning its texts, lists and records; copies are deep.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/completions/response/usage.hpp"
#include "src/functions/inventions/recursive/response/streaming/function_invention_recursive_chunk.hpp"
#include "src/functions/inventions/recursive/response/unary/function_invention.hpp"
#include "src/functions/inventions/recursive/response/unary/object.hpp"

namespace functions::inventions::recursive::response::unary::function_invention_recursive {

struct FunctionInventionRecursive {
  std::string id;
  std::vector<function_invention::FunctionInvention> inventions;
  bool inventions_errors = false;
  uint64_t created = 0;
  object::Object object = object::Object::kScalar;
  agent::completions::response::usage::Usage usage;

  static constexpr std::string_view record_name = "FunctionInventionRecursive";
  static constexpr auto fields = record::fields(
      record::field<&FunctionInventionRecursive::id>("id"),
      record::field<&FunctionInventionRecursive::inventions>("inventions"),
      record::field<&FunctionInventionRecursive::inventions_errors>("inventions_errors"),
      record::field<&FunctionInventionRecursive::created>("created"),
      record::field<&FunctionInventionRecursive::object>("object"),
      record::field<&FunctionInventionRecursive::usage>("usage"));

  // Consumes the chunk: each invention keeps its index and place and its
  // invention chunk becomes the final invention; an absent
  // inventions_errors becomes false and an absent usage the all-zero
  // usage; the object tag keeps its kind; id and created are moved.
  static FunctionInventionRecursive from(
      streaming::function_invention_recursive_chunk::FunctionInventionRecursiveChunk chunk);

  // The canonical test form, in place:
  //  1. id "" and created 0; every invention in its own test form;
  //  2. with two or more inventions, the entries ordered by the compact JSON
  //     of their invention (without the entry's index), compared bytewise,
  //     equal texts keeping their order;
  //  3. every entry's index set to its position.
  // inventions_errors, object and usage stay as they are.
  void normalize_for_tests();
};

}  // namespace functions::inventions::recursive::response::unary::function_invention_recursive
