// The `input` global of a compilation's programs, hosted: its lists and dicts
// are converted from the input when a program first reads them
// (lib/starlark/hosted.hpp), so that a program reading one key of a large
// input converts that key's value and the dicts on its way, not the rest.
//
// Programs see exactly what input_to_starlark would give, frozen. Only a
// plain input is hosted (one without content parts, whose size its reader
// counted), and only one that input_to_starlark is sure to fit on one
// evaluation's heap: converting a larger one fails with the memory limit,
// which the hosted form must not turn into success.
//
// Ownership: a HostedInput owns the heap its values live on; the input it
// was made from outlives it.
#pragma once

#include <cstdint>

#include "lib/starlark/heap.hpp"
#include "lib/starlark/hosted.hpp"
#include "lib/starlark/value.hpp"
#include "src/functions/expression/input_value.hpp"
#include "src/functions/expression/plain_size.hpp"

namespace functions::expression::starlark {

class HostedInput final : public ::starlark::Host {
 public:
  // Whether input_to_starlark converts every input of this size within the
  // heap budget of one evaluation.
  static bool fits_one_heap(const input_value::PlainSize& size);

  // Requires: `input` is plain (no content part) and outlives this object.
  explicit HostedInput(const input_value::InputValue& input);
  HostedInput(const HostedInput&) = delete;
  HostedInput& operator=(const HostedInput&) = delete;

  // The input's value: a frozen hosted list or dict, or a scalar.
  ::starlark::Value value() const { return value_; }

  // The input value that `v`, a list or dict of this input, stands for;
  // null for any other value.
  static const input_value::InputValue* node_of(::starlark::Value v);

  bool fill_list(::starlark::ListObj* list, const void* node) override;
  bool fill_dict(::starlark::DictObj* dict, const void* node) override;

 private:
  // A scalar converted, a list or dict hosted.
  ::starlark::Value convert(const input_value::InputValue& v);

  ::starlark::Heap heap_;
  ::starlark::Value value_;
};

}  // namespace functions::expression::starlark
