/*
 * Builds the final recursive invention from an accumulated chunk and reduces it to a canonical
 * form for test comparisons.
 */
#include "src/functions/inventions/recursive/response/unary/function_invention_recursive.hpp"

#include <utility>

#include "src/agent/completions/response/test_form.hpp"

namespace functions::inventions::recursive::response::unary::function_invention_recursive {

// The chunk is taken by value so its id, inventions and usage can be moved out rather than copied.
FunctionInventionRecursive FunctionInventionRecursive::from(
    streaming::function_invention_recursive_chunk::FunctionInventionRecursiveChunk chunk) {
  using FinalInvention = inventions::response::unary::function_invention::FunctionInvention;
  FunctionInventionRecursive out;
  out.id = std::move(chunk.id);
  // One final entry per chunk entry, in the same order; entries sharing an index stay separate and
  // are not merged.
  out.inventions.reserve(chunk.inventions.size());
  for (auto& entry : chunk.inventions) {
    out.inventions.push_back({entry.index, FinalInvention::from(std::move(entry.inner))});
  }
  out.inventions_errors = chunk.inventions_errors.value_or(false);
  out.created = chunk.created;
  // ORDER RecursiveInventionObject: the two tags list their kinds alike.
  out.object = static_cast<object::Object>(chunk.object);
  if (chunk.usage) out.usage = std::move(*chunk.usage);
  return out;
}

void FunctionInventionRecursive::normalize_for_tests() {
  id.clear();
  created = 0;
  // Each invention takes its test form before the sort, so the ordering compares normalized texts.
  for (auto& entry : inventions) entry.inner.normalize_for_tests();
  agent::completions::response::test_form::order_by_compact_json(inventions);
}

}  // namespace functions::inventions::recursive::response::unary::function_invention_recursive
