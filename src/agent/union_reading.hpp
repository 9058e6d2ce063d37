// Readers of the untagged unions of agent and swarm definitions that give
// the generic untagged reader's results and texts, but skip alternatives that
// cannot read. Trying every alternative reads (and copies) the whole
// definition once per alternative, the costliest part of validate_agent and
// validate_swarm:
//  - a described form (`description`, a text, beside a flattened record)
//    cannot read without a text `description`;
//  - an agent kind cannot read unless its `upstream` marker reads from the
//    entry under `upstream` (see agent.cpp).
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "lib/record/record.hpp"

namespace agent::union_reading {

// The value of the first map entry whose key names `name` as the field at
// position 0 (by text, bytes or position number, as record readers match
// keys), or, when `positional`, the first item of a sequence; nullptr when
// there is none.
const record::Content* leading_field(const record::Content& c, std::string_view name,
                                     bool positional);

// Calls `read` with the source's buffered content, buffering it first when
// the source is not buffered already.
template <class F>
auto with_content(record::Source& s, F&& read)
    -> decltype(read(std::declval<const record::Content&>())) {
  if (const record::Content* in_place = s.content()) return read(*in_place);
  auto buffered = s.buffer();
  if (!buffered.ok()) return base::err(std::move(buffered).error());
  return read(buffered.value());
}

// Reads Union = {Described, Bare} (tried in that order): Described is a
// record whose first own field is the text `description`.
template <class Union, class Described, class Bare>
record::Result<Union> read_described_or_bare(record::Source& s) {
  return with_content(s, [](const record::Content& c) -> record::Result<Union> {
    if (const record::Content* description = leading_field(c, "description", false)) {
      record::ContentSource text(*description);
      if (text.read_string().ok()) {
        auto described = record::from_content<Described>(c);
        if (described.ok()) return Union{std::move(described).value()};
      }
    }
    auto bare = record::from_content<Bare>(c);
    if (bare.ok()) return Union{std::move(bare).value()};
    return record::fail(record::Message::no_untagged_match(Union::union_form.type_name));
  });
}

}  // namespace agent::union_reading
