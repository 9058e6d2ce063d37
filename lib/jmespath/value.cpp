/*
 * Implements the value heap: every string, array and object is one node placed in a block from a
 * per-thread cache, and a node built from children sums their tree metrics as it is made. Hosted
 * containers start unfilled and, without known metrics, unmeasured; the first read or metric query
 * calls the host once and caches the answer in the node. Releasing the last reference destroys the
 * node, which releases its children in turn. Equality recurses with a stack-room check and reports
 * its work, and number comparison is exact across the three numeric kinds.
 */
#include "lib/jmespath/value.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>

#include "lib/base/native_stack.hpp"

namespace jmespath {
namespace detail {

// The depth of a hosted node not measured yet (no value is that deep).
constexpr uint32_t kUnmeasured = UINT32_MAX;

// The common head of every heap node. The concrete node is known from the
// owning Value's type tag.
struct Heap {
  // The Value that creates a node owns this first reference.
  uint32_t refs = 1;
  uint32_t depth = 0;
  // The node itself counts as one value; children are added by add_child_metrics.
  uint64_t nodes = 1;
  uint64_t bytes = 0;
};

struct StringHeap : Heap {
  std::string s;
};

// Where a hosted container comes from (null host for any other); `filled`
// once its items or members are made.
struct HostLink {
  const Host* host = nullptr;
  const void* node = nullptr;
  // Defaults to filled, so containers built from items never reach a host; only hosted() sets it
  // false.
  bool filled = true;
};

struct ArrayHeap : Heap {
  Array items;
  HostLink link;
};

struct ObjectHeap : Heap {
  Members members;
  HostLink link;
};

}  // namespace detail

namespace {

// Unsigned wrap makes the sum smaller than a, which marks overflow: max + 1 wraps to 0, and 0 <
// max, so max is returned.
uint64_t add_sat(uint64_t a, uint64_t b) {
  uint64_t s = a + b;
  return s < a ? std::numeric_limits<uint64_t>::max() : s;
}

// A container is one level deeper than its deepest child: for [[1]] the inner array is depth 1 and
// the outer max(1, 1 + 1) = 2. Reading a hosted child's metrics may ask its host to measure it.
void add_child_metrics(detail::Heap& h, const Value& child) {
  h.depth = std::max(h.depth, child.depth() + 1);
  h.nodes = add_sat(h.nodes, child.nodes());
  h.bytes = add_sat(h.bytes, child.bytes());
}

bool is_heap(Type t) { return t == Type::kString || t == Type::kArray || t == Type::kObject; }

// Heap nodes are made and dropped by the thousand in one document read or
// search, and all fit one small block: each thread keeps up to kKeptBlocks
// freed blocks to reuse before it asks the allocator again. Under
// AddressSanitizer every block goes straight back, so that a use after
// release is still caught.
constexpr size_t kNodeBlock =
    std::max({sizeof(detail::StringHeap), sizeof(detail::ArrayHeap), sizeof(detail::ObjectHeap)});
// Caps each thread's cache at kKeptBlocks * kNodeBlock bytes; blocks past the cap are deleted.
constexpr uint32_t kKeptBlocks = 1024;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepBlocks = false;
#else
constexpr bool kKeepBlocks = true;
#endif

struct FreeBlock {
  FreeBlock* next;
};
// Trivially destructible, so that it stays readable while the thread's other
// thread-locals (which may still drop values) are destroyed; `closed` once
// the thread's blocks were returned.
struct KeptBlocks {
  FreeBlock* head;
  uint32_t count;
  bool closed;
};
// constinit gives it constant initialization, so give_block can read it at any point of the
// thread's life, including before kept_owner is constructed or after it is destroyed.
constinit thread_local KeptBlocks kept{nullptr, 0, false};

// Returns the thread's kept blocks when the thread ends.
struct KeptBlocksOwner {
  ~KeptBlocksOwner() {
    // Set before freeing, so a block given back by a later thread-local destructor is deleted at
    // once instead of rejoining the list.
    kept.closed = true;
    while (kept.head != nullptr) {
      FreeBlock* block = kept.head;
      kept.head = block->next;
      ::operator delete(block);
    }
    kept.count = 0;
  }
};
thread_local KeptBlocksOwner kept_owner;

void* take_block() {
  FreeBlock* block = kept.head;
  // Every node kind fits kNodeBlock, so any cached block serves any node.
  if (block == nullptr) return ::operator new(kNodeBlock);
  kept.head = block->next;
  --kept.count;
  return block;
}

void give_block(void* p) noexcept {
  if (!kKeepBlocks || kept.closed || kept.count == kKeptBlocks) {
    ::operator delete(p);
    return;
  }
  // The first block kept registers the owner that returns them.
  if (kept.count == 0) static_cast<void>(&kept_owner);
  // The freed block's own memory becomes the list link.
  kept.head = new (p) FreeBlock{kept.head};
  ++kept.count;
}

template <class Node>
Node* make_node() {
  // The node lives in a raw block, so drop_node must run its destructor and hand the block back
  // rather than use delete.
  return new (take_block()) Node;
}

template <class Node>
void drop_node(detail::Heap* h) noexcept {
  auto* node = static_cast<Node*>(h);
  // Destroying the string, items or members releases each child, which can cascade down the whole
  // tree.
  node->~Node();
  give_block(node);
}

// Objects this small (most of those documents hold) are sorted in place by
// insertion: stable, no buffer, and linear when the keys come sorted.
constexpr size_t kInsertionSortMax = 16;

// Insertion sort shifts each out-of-order member left past larger keys: for keys b, a, member a is
// moved out, b shifts to slot 1, and a lands in slot 0.
void stable_sort_by_key(Members& m) {
  if (m.size() > kInsertionSortMax) {
    std::stable_sort(m.begin(), m.end(),
                     [](const Member& a, const Member& b) { return a.key < b.key; });
    return;
  }
  for (size_t i = 1; i < m.size(); ++i) {
    // A member already not less than its predecessor costs one comparison, so sorted input is
    // linear.
    if (!(m[i].key < m[i - 1].key)) continue;
    Member moving = std::move(m[i]);
    size_t j = i;
    do {
      m[j] = std::move(m[j - 1]);
      --j;
    } while (j > 0 && moving.key < m[j - 1].key);
    m[j] = std::move(moving);
  }
}

// Members sorted by key, of repeated keys the last one kept.
void sort_members(Members& members) {
  // After the stable sort, repeated keys sit in input order: a1, a2, b. Walking back keeps b and
  // a2 and skips a1, leaving out = 1, so erasing one slot gives a2, b.
  stable_sort_by_key(members);
  // Of a run of equal keys keep the last: walk backwards, keep first seen.
  size_t out = members.size();
  for (size_t i = members.size(); i-- > 0;) {
    // out still equal to size means nothing is kept yet, so the first member seen is always kept.
    if (out != members.size() && members[out].key == members[i].key) continue;
    --out;
    if (out != i) members[out] = std::move(members[i]);
  }
  // Kept members are packed at the tail; the leading out slots are dropped.
  members.erase(members.begin(), members.begin() + static_cast<std::ptrdiff_t>(out));
}

// A hosted node's items or members, made once. Nodes are immutable to
// their readers; filling in is what reading them first does. A host that
// throws (out of memory) leaves the node as it was.
const Array& filled(const detail::ArrayHeap* h) {
  if (!h->link.filled) {
    // The host fills a local, so a throw leaves the node unfilled and a later read tries again.
    Array items;
    h->link.host->fill_array(h->link.node, items);
    // Readers hold the node as const; the cast is what lets the first read store the items.
    auto* node = const_cast<detail::ArrayHeap*>(h);
    node->items = std::move(items);
    node->link.filled = true;
  }
  return h->items;
}

const Members& filled(const detail::ObjectHeap* h) {
  if (!h->link.filled) {
    Members members;
    h->link.host->fill_object(h->link.node, members);
    // The host may give members in any order or with repeated keys, so they are sorted and
    // deduplicated to keep find's binary search valid.
    sort_members(members);
    auto* node = const_cast<detail::ObjectHeap*>(h);
    node->members = std::move(members);
    node->link.filled = true;
  }
  return h->members;
}

// A type mismatch returns these shared empties instead of reading the wrong union member.
const Array kEmptyArray;
const Members kEmptyMembers;
const std::string kEmptyString;

}  // namespace

void Value::retain() const noexcept { ++heap()->refs; }

void Value::release() noexcept {
  detail::Heap* h = heap();
  // Only the last reference destroys the node; the default case is never reached, because release
  // is called only for the three heap types.
  if (--h->refs != 0) return;
  switch (type_) {
    case Type::kString:
      drop_node<detail::StringHeap>(h);
      break;
    case Type::kArray:
      drop_node<detail::ArrayHeap>(h);
      break;
    case Type::kObject:
      drop_node<detail::ObjectHeap>(h);
      break;
    default:
      break;
  }
}

Value Value::boolean(bool b) {
  Value v;
  v.type_ = Type::kBool;
  // v starts with u_ zero, so writing only the bool leaves the remaining payload bytes zero and
  // same() compares booleans through u_.
  v.b_ = b;
  return v;
}

Value Value::i64(int64_t i) {
  Value v;
  v.type_ = Type::kI64;
  v.i_ = i;
  return v;
}

Value Value::u64(uint64_t u) {
  Value v;
  v.type_ = Type::kU64;
  v.u_ = u;
  return v;
}

Value Value::f64(double d) {
  Value v;
  v.type_ = Type::kF64;
  v.f_ = d;
  return v;
}

Value Value::expref(uint32_t node) {
  Value v;
  v.type_ = Type::kExpref;
  // Stored in u_ and zero-extended, so as_expref and same() read it back through the same member.
  v.u_ = node;
  return v;
}

Value Value::string(std::string s) {
  auto* h = make_node<detail::StringHeap>();
  // A string is depth 0 and one value; its length is its byte count.
  h->bytes = s.size();
  h->s = std::move(s);
  Value v;
  v.type_ = Type::kString;
  v.p_ = h;
  return v;
}

Value Value::array(Array items) {
  auto* h = make_node<detail::ArrayHeap>();
  // An empty array is depth 1; each item can only raise that.
  h->depth = 1;
  for (const Value& item : items) add_child_metrics(*h, item);
  h->items = std::move(items);
  Value v;
  v.type_ = Type::kArray;
  v.p_ = h;
  return v;
}

Value Value::object(Members members) {
  sort_members(members);
  return object_sorted(std::move(members));
}

Value Value::object_sorted(Members members) {
  auto* h = make_node<detail::ObjectHeap>();
  h->depth = 1;
  for (const Member& m : members) {
    add_child_metrics(*h, m.value);
    // Keys count toward bytes as well as the values' strings.
    h->bytes = add_sat(h->bytes, m.key.size());
  }
  h->members = std::move(members);
  Value v;
  v.type_ = Type::kObject;
  v.p_ = h;
  return v;
}

// Any type other than kArray builds an object node. Without known metrics, depth is marked
// unmeasured and nodes and bytes hold their defaults until measured() replaces all three.
Value Value::hosted(Type type, const Host& host, const void* node, const Metrics* known) {
  detail::Heap* h;
  if (type == Type::kArray) {
    auto* a = make_node<detail::ArrayHeap>();
    a->link = detail::HostLink{&host, node, false};
    h = a;
  } else {
    auto* o = make_node<detail::ObjectHeap>();
    o->link = detail::HostLink{&host, node, false};
    h = o;
  }
  if (known) {
    h->depth = known->depth;
    h->nodes = known->nodes;
    h->bytes = known->bytes;
  } else {
    h->depth = detail::kUnmeasured;
  }
  Value v;
  v.type_ = type;
  v.p_ = h;
  return v;
}

const std::string& Value::as_string() const {
  if (type_ != Type::kString) return kEmptyString;
  return static_cast<const detail::StringHeap*>(heap())->s;
}

const Array& Value::as_array() const {
  if (type_ != Type::kArray) return kEmptyArray;
  return filled(static_cast<const detail::ArrayHeap*>(heap()));
}

const Members& Value::as_object() const {
  if (type_ != Type::kObject) return kEmptyMembers;
  return filled(static_cast<const detail::ObjectHeap*>(heap()));
}

double Value::number_as_f64() const {
  switch (type_) {
    case Type::kI64:
      return static_cast<double>(i_);
    case Type::kU64:
      return static_cast<double>(u_);
    case Type::kF64:
      return f_;
    default:
      return 0.0;
  }
}

const Value* Value::find(std::string_view key) const {
  if (type_ != Type::kObject) return nullptr;
  const Members& m = as_object();
  // Binary search relies on members being sorted by key; as_object fills a hosted object first.
  auto it = std::lower_bound(m.begin(), m.end(), key,
                             [](const Member& a, std::string_view k) { return a.key < k; });
  // lower_bound yields the first key not less than key, which may still differ from it.
  if (it == m.end() || it->key != key) return nullptr;
  return &it->value;
}

bool Value::truthy() const {
  switch (type_) {
    case Type::kNull:
      return false;
    case Type::kBool:
      return b_;
    case Type::kString:
      return !as_string().empty();
    case Type::kArray:
      return !as_array().empty();
    case Type::kObject:
      return !as_object().empty();
    default:
      return true;
  }
}

// hosted() is the only place depth is set to kUnmeasured, so the host is asked at most once per
// node and the cast to a container type is valid.
const detail::Heap* Value::measured() const {
  detail::Heap* h = heap();
  if (h->depth == detail::kUnmeasured) {
    const detail::HostLink& link = type_ == Type::kArray
                                       ? static_cast<detail::ArrayHeap*>(h)->link
                                       : static_cast<detail::ObjectHeap*>(h)->link;
    const Metrics m = link.host->measure(link.node);
    h->depth = m.depth;
    h->nodes = m.nodes;
    h->bytes = m.bytes;
  }
  return h;
}

uint32_t Value::depth() const { return is_heap(type_) ? measured()->depth : 0; }
uint64_t Value::nodes() const { return is_heap(type_) ? measured()->nodes : 1; }
uint64_t Value::bytes() const { return is_heap(type_) ? measured()->bytes : 0; }

std::string_view type_name(Type type) {
  switch (type) {
    case Type::kNull:
      return "null";
    case Type::kBool:
      return "boolean";
    case Type::kI64:
    case Type::kU64:
    case Type::kF64:
      return "number";
    case Type::kString:
      return "string";
    case Type::kArray:
      return "array";
    case Type::kObject:
      return "object";
    case Type::kExpref:
      return "expref";
  }
  // Reached only for a tag outside the enumerators.
  return "null";
}

namespace {

int sign_of(bool less, bool greater) { return less ? -1 : (greater ? 1 : 0); }

// 2^63 and 2^64 are exact doubles.
constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kTwo64 = 18446744073709551616.0;

// Returns 2 for NaN. Beyond [-2^63, 2^63) f lies past every int64, and inside it the truncation
// converts exactly. For i = 3, f = 3.5 the integral parts match and f > t gives -1; for i = -3, f
// = -3.5, f < t gives 1.
int compare_i64_f64(int64_t i, double f) {
  if (std::isnan(f)) return 2;
  if (f < -kTwo63) return 1;
  if (f >= kTwo63) return -1;
  double t = std::trunc(f);
  auto ti = static_cast<int64_t>(t);
  if (i != ti) return sign_of(i<ti, i> ti);
  // Equal integral parts: the fraction decides.
  return sign_of(f > t, f < t);
}

int compare_u64_f64(uint64_t u, double f) {
  if (std::isnan(f)) return 2;
  // Every negative double lies below every u64; -0.0 fails this test and truncates to 0.
  if (f < 0) return 1;
  if (f >= kTwo64) return -1;
  double t = std::trunc(f);
  auto tu = static_cast<uint64_t>(t);
  if (u != tu) return sign_of(u<tu, u> tu);
  return sign_of(f > t, f < t);
}

int compare_i64_u64(int64_t i, uint64_t u) {
  // A negative i is below every u64; otherwise the cast is exact.
  if (i < 0) return -1;
  auto iu = static_cast<uint64_t>(i);
  return sign_of(iu<u, iu> u);
}

}  // namespace

int compare_numbers(const Value& a, const Value& b) {
  switch (a.type()) {
    case Type::kI64:
      switch (b.type()) {
        case Type::kI64:
          return sign_of(a.as_i64() < b.as_i64(), a.as_i64() > b.as_i64());
        case Type::kU64:
          return compare_i64_u64(a.as_i64(), b.as_u64());
        default:
          return compare_i64_f64(a.as_i64(), b.as_f64());
      }
    case Type::kU64:
      switch (b.type()) {
        case Type::kI64:
          // The helper takes the signed operand first, so its answer is negated for
          // u64-versus-i64.
          return -compare_i64_u64(b.as_i64(), a.as_u64());
        case Type::kU64:
          return sign_of(a.as_u64() < b.as_u64(), a.as_u64() > b.as_u64());
        default:
          return compare_u64_f64(a.as_u64(), b.as_f64());
      }
    default:
      switch (b.type()) {
        case Type::kI64: {
          int c = compare_i64_f64(b.as_i64(), a.as_f64());
          // Operands are swapped for the helper, so the sign flips while 2 passes through
          // unchanged.
          return c == 2 ? 2 : -c;
        }
        case Type::kU64: {
          int c = compare_u64_f64(b.as_u64(), a.as_f64());
          return c == 2 ? 2 : -c;
        }
        default: {
          double x = a.as_f64(), y = b.as_f64();
          if (std::isnan(x) || std::isnan(y)) return 2;
          return sign_of(x<y, x> y);
        }
      }
  }
}

int order_numbers(const Value& a, const Value& b) {
  int c = compare_numbers(a, b);
  if (c != 2) return c;
  bool an = a.type() == Type::kF64 && std::isnan(a.as_f64());
  bool bn = b.type() == Type::kF64 && std::isnan(b.as_f64());
  // With compare_numbers reporting NaN, NaN orders after any number and ties with NaN: NaN against
  // 1 gives sign_of(false, true) = 1.
  return sign_of(!an && bn, an && !bn);
}

namespace {

// Counts each visited pair in work.items; floor is the stack limit fixed once by equal() for the
// whole walk.
bool equal_at(const Value& a, const Value& b, EqualityWork& work, uintptr_t floor) {
  ++work.items;
  if (a.is_number() && b.is_number()) return compare_numbers(a, b) == 0;
  if (a.type() != b.type()) return false;
  // The same node or the same scalar bits means equal without walking the tree.
  if (a.same(b)) return true;  // numbers were handled above, so NaN cannot reach here
  switch (a.type()) {
    case Type::kNull:
      return true;
    case Type::kBool:
      return a.as_bool() == b.as_bool();
    case Type::kString:
      // Lengths are compared first, so strings of different sizes add no byte work.
      if (a.as_string().size() != b.as_string().size()) return false;
      work.bytes += a.as_string().size();
      return a.as_string() == b.as_string();
    case Type::kArray: {
      const Array& x = a.as_array();
      const Array& y = b.as_array();
      if (x.size() != y.size()) return false;
      // Stack room is checked only before descending into children; on failure too_deep is set and
      // false returned.
      if (!base::NativeStack::has_room(floor)) {
        work.too_deep = true;
        return false;
      }
      for (size_t i = 0; i < x.size(); ++i) {
        if (!equal_at(x[i], y[i], work, floor)) return false;
      }
      return true;
    }
    case Type::kObject: {
      const Members& x = a.as_object();
      const Members& y = b.as_object();
      if (x.size() != y.size()) return false;
      if (!base::NativeStack::has_room(floor)) {
        work.too_deep = true;
        return false;
      }
      for (size_t i = 0; i < x.size(); ++i) {
        work.bytes += std::min(x[i].key.size(), y[i].key.size());
        // Both member lists are sorted with unique keys, so equal objects pair their members by
        // index.
        if (x[i].key != y[i].key || !equal_at(x[i].value, y[i].value, work, floor)) return false;
      }
      return true;
    }
    case Type::kExpref:
      return a.as_expref() == b.as_expref();
    default:
      return false;
  }
}

}  // namespace

bool operator==(const Value& a, const Value& b) {
  EqualityWork work;
  return equal(a, b, work);
}

bool equal(const Value& a, const Value& b, EqualityWork& work) {
  // The floor is read once per top-level test and shared by every recursive call.
  return equal_at(a, b, work, base::NativeStack::floor());
}

}  // namespace jmespath
