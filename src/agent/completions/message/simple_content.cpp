/*
 * Implements SimpleContent's canonicalisation and appending; both rewrite the variant in place
 * rather than building a new value.
 */
#include "src/agent/completions/message/simple_content.hpp"

namespace agent::completions::message::simple_content {

void SimpleContent::prepare() {
  if (is_text()) return;
  Parts& parts = std::get<1>(value);
  // Part lengths are summed first so that the join allocates once: the parts "ab" and "c" give
  // total 3 and the Text "abc".
  size_t total = 0;
  for (const SimpleContentPart& p : parts) total += p.text().size();
  std::string joined;
  joined.reserve(total);
  for (const SimpleContentPart& p : parts) joined += p.text();
  value.emplace<0>(std::move(joined));
}

void SimpleContent::push(const SimpleContent& other) {
  if (&other == this) {
    const SimpleContent copy = other;  // inserting a vector's range into itself is undefined
    push(copy);
    return;
  }
  if (is_text() && other.is_text()) {
    std::get<0>(value) += other.as_text();
    return;
  }
  // Text plus parts first turns the current text into a leading part, so the original order is
  // kept. The code then falls through to the parts branch: "a" + ["b"] gives ["a", "b"].
  if (is_text()) {
    Parts parts;
    parts.reserve(1 + other.as_parts().size());
    parts.push_back(SimpleContentPart::text_part(std::move(std::get<0>(value))));
    value.emplace<1>(std::move(parts));
  }
  Parts& mine = std::get<1>(value);
  if (other.is_text()) {
    mine.push_back(SimpleContentPart::text_part(other.as_text()));
  } else {
    mine.insert(mine.end(), other.as_parts().begin(), other.as_parts().end());
  }
}

}  // namespace agent::completions::message::simple_content
