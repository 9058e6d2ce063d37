// The ordering that the test forms of the response families give a list of
// index-bearing entries whose order depends on arrival.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "lib/record/record.hpp"

namespace agent::completions::response::test_form {

// With two or more entries, orders them by the compact JSON text of the
// record each holds flattened (`inner`, without the entry's index), written
// once per entry and compared bytewise, equal texts keeping their order;
// then sets every entry's index to its position from 0.
// Requires: the held records are already in their test form.
template <class Entry>
void order_by_compact_json(std::vector<Entry>& entries) {
  if (entries.size() >= 2) {
    std::vector<std::pair<std::string, size_t>> keys;
    keys.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      std::string key;
      key.reserve(128);
      record::write_json(entries[i].inner, key);
      keys.emplace_back(std::move(key), i);
    }
    std::sort(keys.begin(), keys.end());
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (const auto& [key, position] : keys) sorted.push_back(std::move(entries[position]));
    entries = std::move(sorted);
  }
  for (size_t i = 0; i < entries.size(); ++i) entries[i].index = i;
}

}  // namespace agent::completions::response::test_form
