/*
 * Lays each hosted list or dict out as a record whose first member is the object itself, followed
 * by its host and node, so the pointer a Value carries leads back to the whole record. make_hosted
 * allocates the record and marks the empty object frozen and pending; fill_hosted later has the
 * host fill it and marks it filled; hosted_node reads the node without filling anything.
 */
#include "lib/starlark/hosted.hpp"

#include "lib/base/fault.hpp"

namespace starlark {
namespace {

// A hosted object: the list or dict first, so that the value points at both.
template <class Obj>
struct HostedObj {
  Obj obj;
  Host* host;
  const void* node;
};

template <class Obj>
HostedObj<Obj>* hosted_of(Obj* obj) {
  // Valid only for objects made by make_hosted, whose hosted field is kPending or kFilled, never
  // kNo.
  return reinterpret_cast<HostedObj<Obj>*>(obj);
}

template <class Obj>
Value make_hosted(Heap& heap, Host& host, const void* node, Tag tag, Obj empty) {
  auto* h =
      static_cast<HostedObj<Obj>*>(heap.allocate(sizeof(HostedObj<Obj>), alignof(HostedObj<Obj>)));
  if (h == nullptr) return Value::error();
  empty.frozen = true;
  empty.hosted = Hosted::kPending;
  *h = HostedObj<Obj>{empty, &host, node};
  return Value::object(tag, &h->obj);
}

}  // namespace

Value hosted_list(Heap& heap, Host& host, const void* node) {
  return make_hosted(heap, host, node, Tag::kList, ListObj{nullptr, 0, 0, 0, false, Hosted::kNo});
}

Value hosted_dict(Heap& heap, Host& host, const void* node) {
  return make_hosted(heap, host, node, Tag::kDict,
                     DictObj{nullptr, nullptr, 0, 0, 0, 0, 0, false, Hosted::kNo});
}

const void* hosted_node(Value v) {
  if (v.is_list()) {
    auto* list = static_cast<ListObj*>(const_cast<void*>(v.pointer()));
    return list->hosted == Hosted::kNo ? nullptr : hosted_of(list)->node;
  }
  if (v.is_dict()) {
    auto* dict = static_cast<DictObj*>(const_cast<void*>(v.pointer()));
    return dict->hosted == Hosted::kNo ? nullptr : hosted_of(dict)->node;
  }
  return nullptr;
}

void fill_hosted(ListObj* list) {
  HostedObj<ListObj>* h = hosted_of(list);
  // A false return breaks the host's promise to size its heap for the whole tree, so this halts
  // with a fault rather than returning an error.
  if (!h->host->fill_list(list, h->node)) QUORUM_FAULT("a hosted list could not be filled in");
  list->hosted = Hosted::kFilled;
}

void fill_hosted(DictObj* dict) {
  HostedObj<DictObj>* h = hosted_of(dict);
  if (!h->host->fill_dict(dict, h->node)) QUORUM_FAULT("a hosted dict could not be filled in");
  dict->hosted = Hosted::kFilled;
}

}  // namespace starlark
