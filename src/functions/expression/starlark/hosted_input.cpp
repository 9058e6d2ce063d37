#include "src/functions/expression/starlark/hosted_input.hpp"

#include <utility>
#include <vector>

#include "lib/base/fault.hpp"
#include "lib/starlark/limits.hpp"
#include "lib/starlark/value_ops.hpp"

namespace functions::expression::starlark {
namespace {

using input_value::InputValue;

// What input_to_starlark asks of the heap, at most, for each value of a
// plain tree beyond the bytes of its text, alignment included: as an entry
// of a dict, its entry (40), its share of the dict's index (whose rebuilds
// sum to under 43 bytes an entry) and its key's string head (19); as the
// value itself, a list's head (31) and the four items a list holds at least
// (71), which is more than a dict's head and entries' alignment (54) or a
// string's head (19).
constexpr uint64_t kMaxBytesPerValue = 40 + 43 + 1 + 19 + 31 + 64 + 7;

// The arena takes whole blocks: past its first blocks (3 MiB in all at
// most), a block of 1 MiB is left for a new one only with less free than
// the request (a quarter of a block at most) and larger requests get blocks
// of their own (adding their alignment, under 1/256 of them).
constexpr uint64_t kArenaFixed = uint64_t{3} << 20;
constexpr uint64_t arena_used_at_most(uint64_t requested) {
  return requested + requested / 3 + requested / 256 + 1 + kArenaFixed;
}

// Hosted objects take 16 bytes more than the list or dict they stand for,
// so the hosted form of an input that fits one heap fits twice that.
constexpr size_t kHostedHeapBytes = 2 * ::starlark::kMaxHeapBytes;

}  // namespace

bool HostedInput::fits_one_heap(const input_value::PlainSize& size) {
  constexpr uint64_t kMaxValues = ::starlark::kMaxHeapBytes / kMaxBytesPerValue;
  if (size.values > kMaxValues || size.bytes > ::starlark::kMaxHeapBytes) return false;
  const uint64_t requested = size.values * kMaxBytesPerValue + size.bytes;
  return arena_used_at_most(requested) <= ::starlark::kMaxHeapBytes;
}

HostedInput::HostedInput(const InputValue& input) : heap_(kHostedHeapBytes) {
  value_ = convert(input);
  if (value_.is_error()) QUORUM_FAULT("HostedInput: the input's value does not fit its heap");
}

const InputValue* HostedInput::node_of(::starlark::Value v) {
  return static_cast<const InputValue*>(::starlark::hosted_node(v));
}

::starlark::Value HostedInput::convert(const InputValue& v) {
  switch (v.kind()) {
    case InputValue::Kind::kObject:
      return ::starlark::hosted_dict(heap_, *this, &v);
    case InputValue::Kind::kArray:
      return ::starlark::hosted_list(heap_, *this, &v);
    case InputValue::Kind::kString:
      return heap_.string(std::get<std::string>(v.value));
    case InputValue::Kind::kInteger:
      return heap_.integer(std::get<int64_t>(v.value));
    case InputValue::Kind::kNumber:
      return heap_.floating(std::get<double>(v.value));
    case InputValue::Kind::kBoolean:
      return ::starlark::Value::boolean(std::get<bool>(v.value));
    case InputValue::Kind::kRichContentPart:
      break;
  }
  QUORUM_FAULT("HostedInput: a content part in a plain input");
}

bool HostedInput::fill_list(::starlark::ListObj* list, const void* node) {
  const auto& items = std::get<InputValue::Array>(static_cast<const InputValue*>(node)->value);
  std::vector<::starlark::Value> values;
  values.reserve(items.size());
  for (const InputValue& item : items) {
    values.push_back(convert(item));
    if (values.back().is_error()) return false;
  }
  return heap_.list_assign(list, values);
}

bool HostedInput::fill_dict(::starlark::DictObj* dict, const void* node) {
  const auto& entries =
      std::get<InputValue::Object>(static_cast<const InputValue*>(node)->value).entries;
  std::vector<std::pair<::starlark::Value, ::starlark::Value>> pairs;
  pairs.reserve(entries.size());
  for (const auto& [key, item] : entries) {
    const ::starlark::Value k = heap_.string(key);
    const ::starlark::Value v = k.is_error() ? k : convert(item);
    if (v.is_error()) return false;
    pairs.emplace_back(k, v);
  }
  return ::starlark::dict_fill_distinct(heap_, dict, pairs);
}

}  // namespace functions::expression::starlark
