/*
 * Fills a message pattern in one scan, copying characters and putting the next value at each "{}"
 * until the values run out.
 */
#include "src/functions/check/check_result.hpp"

namespace functions::check {

std::string format_message(std::string_view pattern,
                           std::initializer_list<std::string_view> values) {
  std::string out;
  size_t extra = 0;
  for (std::string_view v : values) extra += v.size();
  // Pattern plus all values bounds the result, since each substitution also drops two characters.
  out.reserve(pattern.size() + extra);
  const std::string_view* next = values.begin();
  size_t i = 0;
  while (i < pattern.size()) {
    if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' &&
        next != values.end()) {
      out.append(*next++);
      i += 2;
    } else {
      out.push_back(pattern[i++]);
    }
  }
  return out;
}

}  // namespace functions::check
