// The members shared by the four kinds of invention state (state.hpp), which
// differ only in the schema type of `input_schema` and the task type of
// `tasks`.
//
// Members in declared order, the order of the written forms and of the
// random draws: the invention parameters (flattened: their seven keys stand
// among the state's keys), then essay, input_schema, essay_tasks, tasks,
// tasks_length, description, readme, checker_seed, each optional. Reading
// takes the eight own keys as they come (null reads as absent; each at most
// once) and sets every other key aside for the parameters, which are read
// after the last key: so a bad own value is reported before a missing
// parameter. An absent member is left out when written, never null.
// `checker_seed` is read, copied and drawn but never written. An empty
// `tasks` list is present.
//
// A kind has no positional form: inside buffered content a list after the
// tag fails as "invalid type: sequence, expected struct <Kind>".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/record/record.hpp"
#include "src/functions/inventions/state/params.hpp"

namespace functions::inventions::state {

template <class Self, class Schema, class Task>
struct KindState {
  params::Params params;
  std::optional<std::string> essay;
  std::optional<Schema> input_schema;
  std::optional<std::string> essay_tasks;
  std::optional<std::vector<Task>> tasks;
  std::optional<uint64_t> tasks_length;
  std::optional<std::string> description;
  std::optional<std::string> readme;
  std::optional<int64_t> checker_seed;

  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&KindState::params>("params").flatten(),
                     record::field<&KindState::essay>("essay"),
                     record::field<&KindState::input_schema>("input_schema"),
                     record::field<&KindState::essay_tasks>("essay_tasks"),
                     record::field<&KindState::tasks>("tasks"),
                     record::field<&KindState::tasks_length>("tasks_length"),
                     record::field<&KindState::description>("description"),
                     record::field<&KindState::readme>("readme"),
                     record::field<&KindState::checker_seed>("checker_seed").never_written());
};

}  // namespace functions::inventions::state
