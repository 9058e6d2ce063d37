#include "src/agent/openrouter/provider.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "src/agent/short_sort.hpp"

namespace agent::openrouter::provider {
namespace {

template <class T>
void drop_empty(std::optional<std::vector<T>>& list) {
  if (list && list->empty()) list.reset();
}

// Sorted ascending with adjacent repeats reduced to one; absent when empty.
template <class T>
void sort_unique(std::optional<std::vector<T>>& list) {
  drop_empty(list);
  if (list) ::agent::sort_unique(*list);
}

// Keeps each text at its first occurrence; absent when empty. A short list
// (nearly all) is compared pair by pair in place, which needs no table.
void first_occurrences(std::optional<std::vector<std::string>>& list) {
  constexpr size_t kShort = 16;
  drop_empty(list);
  if (!list) return;
  if (list->size() <= kShort) {
    auto& texts = *list;
    size_t kept = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
      if (std::find(texts.begin(), texts.begin() + kept, texts[i]) != texts.begin() + kept) {
        continue;
      }
      if (kept != i) texts[kept] = std::move(texts[i]);
      ++kept;
    }
    texts.erase(texts.begin() + kept, texts.end());
    return;
  }
  std::unordered_set<std::string_view> seen;
  seen.reserve(list->size());
  std::vector<std::string> kept;
  kept.reserve(list->size());
  // `seen` views the kept strings, which never move: `kept` is reserved.
  for (std::string& s : *list) {
    if (seen.contains(s)) continue;
    kept.push_back(std::move(s));
    seen.insert(kept.back());
  }
  *list = std::move(kept);
}

bool holds_empty(const std::optional<std::vector<std::string>>& list) {
  return list &&
         std::any_of(list->begin(), list->end(), [](const std::string& s) { return s.empty(); });
}

}  // namespace

void Provider::prepare(std::optional<Provider>& provider) {
  if (!provider) return;
  Provider& p = *provider;
  if (p.allow_fallbacks == true) p.allow_fallbacks.reset();
  if (p.require_parameters == false) p.require_parameters.reset();
  first_occurrences(p.order);
  sort_unique(p.only);
  sort_unique(p.ignore);
  sort_unique(p.quantizations);
  if (!p.allow_fallbacks && !p.require_parameters && !p.order && !p.only && !p.ignore &&
      !p.quantizations) {
    provider.reset();
  }
}

Validation Provider::validate() const {
  if (holds_empty(order)) return invalid("`provider.order` strings cannot be empty");
  if (holds_empty(only)) return invalid("`provider.only` strings cannot be empty");
  if (holds_empty(ignore)) return invalid("`provider.ignore` strings cannot be empty");
  return valid();
}

}  // namespace agent::openrouter::provider
