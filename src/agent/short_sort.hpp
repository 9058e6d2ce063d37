// Sorting the short lists of agent definitions (stop sequences, provider
// lists, MCP servers): a handful of items, sorted on every call. Insertion
// sort handles them in place, with no buffer and little code; longer lists
// go to the standard algorithms.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace agent {

inline constexpr size_t kShortSortLimit = 16;

// Sorts `items` ascending by `less`, keeping equal items in their order.
template <class T, class Less = std::less<>>
void stable_sort_short(std::vector<T>& items, Less less = {}) {
  if (items.size() > kShortSortLimit) {
    if (!std::is_sorted(items.begin(), items.end(), less)) {
      std::stable_sort(items.begin(), items.end(), less);
    }
    return;
  }
  for (size_t i = 1; i < items.size(); ++i) {
    if (!less(items[i], items[i - 1])) continue;
    T moving = std::move(items[i]);
    size_t j = i;
    do {
      items[j] = std::move(items[j - 1]);
      --j;
    } while (j > 0 && less(moving, items[j - 1]));
    items[j] = std::move(moving);
  }
}

// Sorts `items` ascending and keeps one of each run of equal items.
template <class T>
void sort_unique(std::vector<T>& items) {
  stable_sort_short(items);
  items.erase(std::unique(items.begin(), items.end()), items.end());
}

}  // namespace agent
