#include "python_module/type_shapes.hpp"

#include <array>

#include "python_module/call_depth.hpp"
#include "python_module/py_ref.hpp"

namespace pymod::type_shapes {
namespace {

struct Slot {
  PyRef type;  // empty: a free slot
  uint8_t shape = 0;
};

// Open-addressed by the type's address, probed a few slots on.
constexpr size_t kProbes = 4;

struct Table {
  std::array<Slot, kSlots> slots;
  size_t used = 0;
};

Table& table() {
  thread_local Table t;
  return t;
}

size_t home(const PyTypeObject* type) {
  const auto at = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(type));
  return static_cast<size_t>((at * 0x9E3779B97F4A7C15ull) >> 40) & (kSlots - 1);
}

// The slot holding `type`, or the free slot it would take; nullptr when
// neither is within reach.
Slot* slot_for(PyTypeObject* type) {
  auto& slots = table().slots;
  const size_t h = home(type);
  for (size_t p = 0; p < kProbes; ++p) {
    Slot& s = slots[(h + p) & (kSlots - 1)];
    if (!s.type || s.type.get() == reinterpret_cast<PyObject*>(type)) return &s;
  }
  return nullptr;
}

}  // namespace

std::optional<uint8_t> find(PyTypeObject* type) {
  if (table().used == 0) return std::nullopt;
  const Slot* s = slot_for(type);
  if (!s || !s->type) return std::nullopt;
  return s->shape;
}

bool has_room(PyTypeObject* type) { return CallDepth::inside() && slot_for(type) != nullptr; }

void remember(PyTypeObject* type, uint8_t shape) {
  if (!CallDepth::inside()) return;
  Slot* s = slot_for(type);
  if (!s || s->type) return;
  s->type = PyRef::borrow(reinterpret_cast<PyObject*>(type));
  s->shape = shape;
  ++table().used;
}

void forget_all() {
  Table& t = table();
  if (t.used == 0) return;
  // Emptied first: letting a type go may run user code (a weak reference's
  // callback) that reads again.
  std::array<PyRef, kSlots> held;
  for (size_t i = 0; i < kSlots; ++i) held[i] = std::move(t.slots[i].type);
  t.used = 0;
}

}  // namespace pymod::type_shapes
