// The profile of a function's tasks: a tree whose leaves are stored-profile
// locators, swarm definitions and placeholders.
//
// TaskProfile, untagged, tried in this order:
//   Remote       a stored-profile locator (remote::RemotePath)
//   Inline       an InlineProfile: an InlineTasksProfile, else a swarm
//   Placeholder  any other object whose keys are texts (written as {})
// Lists, texts, numbers, booleans and None are no task profile: "data did
// not match any variant of untagged enum TaskProfile".
// InlineTasksProfile {tasks: list of TaskProfile (required), weights
// (optional; null is absent)}, written with "weights" only when present.
//
// Nothing here interprets a profile: entries are never counted against a
// function's tasks and weights are never checked. Reading is bounded in
// depth by the reader of the whole value.
#pragma once

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/rand/unstructured.hpp"
#include "lib/record/record.hpp"
#include "src/remote/remote_path.hpp"
#include "src/swarm/swarm.hpp"
#include "src/weights/weights.hpp"

namespace functions::profile {

struct TaskProfile;

struct InlineTasksProfile {
  std::vector<TaskProfile> tasks;
  std::optional<weights::Weights> weights;

  static constexpr std::string_view record_name = "InlineTasksProfile";
  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&InlineTasksProfile::tasks>("tasks"),
                     record::field<&InlineTasksProfile::weights>("weights"));
};

// A task profile left to be filled in: any object with text keys, its
// entries not looked at.
struct PlaceholderProfile {};

struct InlineProfile {
  std::variant<InlineTasksProfile, swarm::swarm::InlineSwarmBase> value;
  static constexpr auto union_form = record::untagged<2>("InlineProfile");
};

struct TaskProfile {
  // ORDER TaskProfileKind
  std::variant<remote::RemotePath, InlineProfile, PlaceholderProfile> value;
  static constexpr auto union_form = record::untagged<3>("TaskProfile");

  // Chosen by booleans, not by a variant draw: true gives an inline tasks
  // profile; else true a locator, false a placeholder. The swarm form is
  // never drawn.
  static rng::BuildResult<TaskProfile> random(rng::Unstructured& u);
};

}  // namespace functions::profile

// Placeholder profiles read any map with text keys and write {}: they have
// no fields to state in a table.
template <>
struct record::Traits<functions::profile::PlaceholderProfile> {
  static Result<functions::profile::PlaceholderProfile> read(Source& s);
  static void write(const functions::profile::PlaceholderProfile&, Sink& s);
};
