// agent::openrouter::stop::Stop: the stop sequences of an openrouter agent,
// one text or a list of texts.
//
// Read untagged: a text gives the single form, else a list of texts the list
// form ("data did not match any variant of untagged enum Stop" otherwise).
// Written in the form it holds: a string, or a list of strings. The two
// forms stay distinct: ["a"] after prepare is "a", but ["a", "a"] stays the
// list ["a"], and the two hash differently.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/validation.hpp"

namespace agent::openrouter::stop {

struct Stop {
  std::variant<std::string, std::vector<std::string>> value;
  static constexpr auto union_form = record::untagged<2>("Stop");

  // The canonical form of a present value, in place, or absent: the single
  // text unchanged (even empty); an empty list absent; a list of one text
  // that text; a longer list sorted bytewise with adjacent repeats reduced
  // to one, still a list.
  static void prepare(std::optional<Stop>& stop);

  // "`stop` string cannot be empty" for the empty single text; "`stop`
  // strings cannot be empty" for a list holding the empty text.
  Validation validate() const;

  friend bool operator==(const Stop&, const Stop&) = default;
};

}  // namespace agent::openrouter::stop
