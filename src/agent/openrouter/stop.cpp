/*
 * Canonicalises and checks stop sequences; prepare touches only the list form, so an empty single
 * text passes through it for validate to reject.
 */
#include "src/agent/openrouter/stop.hpp"

#include <algorithm>
#include <utility>

#include "src/agent/short_sort.hpp"

namespace agent::openrouter::stop {

void Stop::prepare(std::optional<Stop>& stop) {
  if (!stop) return;
  auto* list = std::get_if<std::vector<std::string>>(&stop->value);
  if (!list) return;
  if (list->empty()) {
    stop.reset();
  } else if (list->size() == 1) {
    // Moved out first because assigning the string alternative destroys the vector that owns
    // front().
    std::string only = std::move(list->front());
    stop->value = std::move(only);
  } else {
    // E.g. ["b", "a", "b"] becomes ["a", "b"]; ["a", "a"] stays a list of one.
    sort_unique(*list);
  }
}

Validation Stop::validate() const {
  if (const auto* text = std::get_if<std::string>(&value)) {
    if (text->empty()) return invalid("`stop` string cannot be empty");
    return valid();
  }
  const auto& list = std::get<std::vector<std::string>>(value);
  if (std::any_of(list.begin(), list.end(), [](const std::string& s) { return s.empty(); })) {
    return invalid("`stop` strings cannot be empty");
  }
  return valid();
}

}  // namespace agent::openrouter::stop
