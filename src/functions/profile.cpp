/*
 * Draws random task profiles, and reads and writes placeholder profiles, which have no fields: any
 * map with text keys reads as one, and one writes as an empty map.
 */
#include "src/functions/profile.hpp"

#include "lib/record/random.hpp"
#include "src/random_values.hpp"

namespace functions::profile {

rng::BuildResult<TaskProfile> TaskProfile::random(rng::Unstructured& u) {
  if (u.boolean()) {
    auto tasks = record::draw<InlineTasksProfile>(u);
    // A failed draw returns its error, and no other kind is tried.
    if (!tasks.ok()) return base::err(tasks.error());
    return TaskProfile{InlineProfile{std::move(tasks).value()}};
  }
  if (u.boolean()) {
    auto path = record::draw<remote::RemotePath>(u);
    if (!path.ok()) return base::err(path.error());
    return TaskProfile{std::move(path).value()};
  }
  return TaskProfile{PlaceholderProfile{}};
}

}  // namespace functions::profile

namespace record {
namespace {

// Accepts a map whose keys are all texts, its values unread.
class PlaceholderVisitor final : public Visitor {
 public:
  Expected expecting() const override { return {Expected::Form::kStruct, "PlaceholderProfile"}; }
  Status visit_map(MapAccess& map) override {
    for (;;) {
      auto more = map.next([&](const Key& key, Source&) -> Status {
        // A key that is not text fails the read; the value is not looked at.
        if (key.kind != Key::Kind::kStr) return invalid("map key");
        return ok();
      });
      if (!more.ok()) return base::err(std::move(more).error());
      // False means the map had no further entries, so the read succeeds.
      if (!more.value()) return ok();
    }
  }
};

}  // namespace

Result<functions::profile::PlaceholderProfile> Traits<functions::profile::PlaceholderProfile>::read(
    Source& s) {
  PlaceholderVisitor v;
  // Only visit_map is overridden, so every other form is left to the base visitor.
  auto st = s.read_any(v);
  if (!st.ok()) return base::err(std::move(st).error());
  // The entries are not kept: every successful read gives the same empty profile.
  return functions::profile::PlaceholderProfile{};
}

void Traits<functions::profile::PlaceholderProfile>::write(
    const functions::profile::PlaceholderProfile&, Sink& s) {
  s.begin_map(0);
  s.end_map();
}

}  // namespace record
