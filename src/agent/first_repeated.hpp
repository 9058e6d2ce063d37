// The duplicate rules of definitions ask for "the first i, in order, that has
// an equal entry j later in the list". That entry is also the first one whose
// value occurs more than once (a later occurrence's first one stands
// earlier), so long lists are answered by counting occurrences instead of
// comparing every pair: linear in the list's length.
#pragma once

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

namespace agent {

// The first item of `items` that has an equal item after it, or nullptr.
template <class T, class Hash = std::hash<T>, class Equal = std::equal_to<T>>
const T* first_repeated(const std::vector<T>& items, Hash hash = {}, Equal equal = {}) {
  // Short lists, the usual case, are compared pair by pair.
  constexpr size_t kPairwiseLimit = 16;
  if (items.size() <= kPairwiseLimit) {
    for (size_t i = 0; i < items.size(); ++i) {
      for (size_t j = i + 1; j < items.size(); ++j) {
        if (equal(items[i], items[j])) return &items[i];
      }
    }
    return nullptr;
  }
  auto hash_at = [&](const T* p) { return hash(*p); };
  auto equal_at = [&](const T* a, const T* b) { return equal(*a, *b); };
  std::unordered_map<const T*, size_t, decltype(hash_at), decltype(equal_at)> occurrences(
      items.size(), hash_at, equal_at);
  for (const T& item : items) ++occurrences[&item];
  for (const T& item : items) {
    if (occurrences.find(&item)->second > 1) return &item;
  }
  return nullptr;
}

}  // namespace agent
