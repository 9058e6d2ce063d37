/*
 * Builds jmespath Values from nested begin/end calls. Each begin pushes an Open record marking
 * where its children start on the shared item or member stack, and each end pops it, moves those
 * children into a new array or object and passes it to add(). The stacks are borrowed from one
 * thread-local spare set, so successive builders on a thread reuse capacity, and take() hands back
 * the result once every container is closed.
 */
#include "lib/jmespath/builder.hpp"

#include <algorithm>
#include <array>
#include <iterator>

#include "lib/base/fault.hpp"

namespace jmespath {
namespace {

// Objects up to this size with known distinct keys are index sorted.
constexpr size_t kIndexSortMax = 32;

// Stacks that grew beyond this many entries are not kept for the next build.
constexpr size_t kKeptEntries = 4096;

}  // namespace

struct Builder::Stacks {
  std::vector<Open> open;
  std::vector<Value> items;
  std::vector<Member> members;
  bool in_use = false;
};

// One spare set per thread; in_use marks it lent to a live builder.
Builder::Stacks& Builder::spare() {
  thread_local Stacks stacks;
  return stacks;
}

void Builder::fault(const char* what) { QUORUM_FAULT(std::string("jmespath builder: ") + what); }

Builder::Builder() {
  Stacks& s = spare();
  // A builder made while another on this thread holds the spare keeps its own empty vectors, and
  // with borrowed_ false its destructor gives nothing back.
  if (!s.in_use) {
    s.in_use = true;
    borrowed_ = true;
    open_.swap(s.open);
    items_.swap(s.items);
    members_.swap(s.members);
  }
  // Room for a typical document up front: growing the stacks from nothing
  // would cost more allocations than the values themselves.
  open_.reserve(8);
  items_.reserve(16);
  members_.reserve(16);
}

Builder::~Builder() {
  if (!borrowed_) return;
  open_.clear();
  items_.clear();
  members_.clear();
  Stacks& s = spare();
  s.in_use = false;
  // When too large, the stacks are freed with this builder and the spare keeps the empty vectors
  // it received in the constructor.
  if (items_.capacity() > kKeptEntries || members_.capacity() > kKeptEntries) return;
  open_.swap(s.open);
  items_.swap(s.items);
  members_.swap(s.members);
}

void Builder::begin_seq(size_t size_hint) {
  open_.push_back(Open{items_.size(), false, false, false});
  (void)size_hint;  // the shared stack grows geometrically; an exact reserve would not
}

void Builder::end_seq() {
  if (open_.empty() || open_.back().is_map) fault("unmatched end of array");
  const size_t start = open_.back().start;
  open_.pop_back();
  Array items(std::make_move_iterator(items_.begin() + static_cast<std::ptrdiff_t>(start)),
              std::make_move_iterator(items_.end()));
  items_.resize(start);
  add(Value::array(std::move(items)));
}

void Builder::begin_map(size_t size_hint, bool distinct) {
  open_.push_back(Open{members_.size(), true, distinct, false});
  (void)size_hint;
}

void Builder::end_map() {
  // keyed set means a key is still waiting for its value, so closing here is a fault.
  if (open_.empty() || !open_.back().is_map || open_.back().keyed) fault("unmatched end of map");
  const Open top = open_.back();
  open_.pop_back();
  const auto first = members_.begin() + static_cast<std::ptrdiff_t>(top.start);
  const size_t n = members_.size() - top.start;
  Members members;
  members.reserve(n);
  Value object;
  // Insertion sort of indices, which fit uint8_t since n <= 32: keys "b", "a", "c" give order 1,
  // 0, 2.
  if (top.distinct && n <= kIndexSortMax) {
    std::array<uint8_t, kIndexSortMax> order;
    for (size_t i = 0; i < n; ++i) {
      const std::string_view key = first[static_cast<std::ptrdiff_t>(i)].key;
      size_t j = i;
      for (; j > 0 && key < std::string_view(first[order[j - 1]].key); --j) order[j] = order[j - 1];
      order[j] = static_cast<uint8_t>(i);
    }
    for (size_t i = 0; i < n; ++i) members.push_back(std::move(first[order[i]]));
    object = Value::object_sorted(std::move(members));
  } else {
    members.assign(std::make_move_iterator(first), std::make_move_iterator(members_.end()));
    object = Value::object(std::move(members));
  }
  // Dropping the moved-from tail leaves the stack as the enclosing container saw it.
  members_.erase(first, members_.end());
  add(std::move(object));
}

Value Builder::take() {
  if (!open_.empty()) fault("unclosed container");
  return std::move(result_);
}

}  // namespace jmespath
