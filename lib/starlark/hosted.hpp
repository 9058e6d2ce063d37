// Hosted lists and dicts: values of a host's own tree that evaluations read
// without the host converting all of it first.
//
// A host that hands evaluations a large tree it keeps (a function's input)
// makes the outer list or dict as a hosted object: frozen, standing for one
// node of its tree, and empty until something first reads it. Value::as_list
// and Value::as_dict then have the host fill its items in (Host::fill_list,
// fill_dict), each container among them again hosted. So an evaluation that
// reads one key of a large dict converts that dict's entries and nothing
// below them, and what a program sees is exactly what converting the whole
// tree up front would have given, index and capacity included.
//
// Lifetimes: hosted objects live on the host's heap; the host, its heap and
// its nodes outlive every evaluation that reads them. A host never fails to
// fill an object (it makes its heap large enough for the whole tree).
// Threading: filling writes to the object; like every value, a hosted one
// belongs to one thread at a time.
#pragma once

#include "lib/starlark/heap.hpp"
#include "lib/starlark/value.hpp"

namespace starlark {

class Host {
 public:
  // Fills the pending `list` (or `dict`) standing for `node` with its items
  // (entries) as Heap::list_assign (dict_fill_distinct) lays them out. False
  // when the host's heap is exhausted: a broken promise, reported as a
  // fault.
  virtual bool fill_list(ListObj* list, const void* node) = 0;
  virtual bool fill_dict(DictObj* dict, const void* node) = 0;

 protected:
  ~Host() = default;
};

// A frozen list or dict on `heap` standing for `node` of `host`, pending;
// Value::error() when the heap's budget is exhausted.
Value hosted_list(Heap& heap, Host& host, const void* node);
Value hosted_dict(Heap& heap, Host& host, const void* node);

// The node a hosted list or dict stands for (filled or not, nothing is
// filled in to answer); null for any other value.
const void* hosted_node(Value v);

}  // namespace starlark
