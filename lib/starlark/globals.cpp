/*
 * Builds tables of predeclared names. A GlobalsBuilder keeps an ordered list of pairs, and build()
 * moves that list into a Globals and then indexes it by name. shared_globals() builds the
 * process-wide table once and then sets an atomic flag that shared_globals_built() reads.
 */
#include "lib/starlark/globals.hpp"

#include <atomic>

namespace starlark {
namespace {
std::atomic<bool> g_shared_built{false};
}

int Globals::find(std::string_view name) const {
  auto it = index_.find(name);
  return it == index_.end() ? -1 : static_cast<int>(it->second);
}

GlobalsBuilder GlobalsBuilder::standard() {
  GlobalsBuilder b;
  b.set("None", Value::none());
  b.set("True", Value::boolean(true));
  b.set("False", Value::boolean(false));
  for (const BuiltinRow& row : standard_functions()) b.set_function(row);
  return b;
}

void GlobalsBuilder::set(std::string_view name, Value value) {
  for (auto& e : entries_) {
    // A repeated name is overwritten in place, so its slot stays where it was first defined.
    if (e.first == name) {
      e.second = value;
      return;
    }
  }
  entries_.emplace_back(std::string(name), value);
}

Globals GlobalsBuilder::build() && {
  Globals g;
  g.entries_ = std::move(entries_);
  g.doc_ = std::move(doc_);
  // Indexed after the move so the name views point into g's own strings.
  for (uint32_t i = 0; i < g.entries_.size(); ++i) g.index_.emplace(g.entries_[i].first, i);
  return g;
}

const Globals& shared_globals() {
  static const Globals* globals = [] {
    GlobalsBuilder b = GlobalsBuilder::standard();
    register_custom_functions(b);
    // Never destroyed: programs may still run while the process exits.
    auto* g = new Globals(std::move(b).build());
    g_shared_built.store(true);
    return g;
  }();
  return *globals;
}

bool shared_globals_built() { return g_shared_built.load(); }

}  // namespace starlark
