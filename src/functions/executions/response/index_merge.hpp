// The merge of a list of index-bearing entries, shared by the response
// families whose entries carry an `index`: each later entry goes to the
// first accumulated entry with the same index (the search covers entries
// appended earlier in the same merge, so a later list holding one new index
// twice appends the first and merges the second into it) and is merged
// there; an entry without a match is appended as a copy. The list is never
// reordered and nothing is removed. A linear search per entry: lists are
// short, and no index map is kept.
#pragma once

#include <cstdint>
#include <vector>

#include "src/agent/completions/response/merge.hpp"

namespace functions::executions::response::index_merge {

namespace merge = agent::completions::response::merge;

// `index_of(entry)` gives an entry's index; `merge_into(existing, incoming)`
// merges a matched entry and returns merge::Status. The first failing merge
// ends the whole merge, `into` partly merged.
// Requires: `into` and `later` are different lists.
template <class Entry, class IndexOf, class MergeInto>
merge::Status push_entries(std::vector<Entry>& into, const std::vector<Entry>& later,
                           IndexOf index_of, MergeInto merge_into) {
  for (const Entry& incoming : later) {
    const uint64_t index = index_of(incoming);
    Entry* match = nullptr;
    for (Entry& existing : into) {
      if (index_of(existing) == index) {
        match = &existing;
        break;
      }
    }
    if (match) {
      QUORUM_CHECK(merge_into(*match, incoming));
    } else {
      into.push_back(incoming);
    }
  }
  return merge::ok();
}

}  // namespace functions::executions::response::index_merge
