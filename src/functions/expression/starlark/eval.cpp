#include "src/functions/expression/starlark/eval.hpp"

#include <array>
#include <string>
#include <unordered_map>

#include "lib/starlark/copy.hpp"
#include "lib/starlark/heap.hpp"
#include "lib/starlark/limits.hpp"
#include "src/functions/expression/context_cache.hpp"
#include "src/functions/expression/input_value.hpp"
#include "src/functions/expression/starlark/to_starlark.hpp"

namespace functions::expression::starlark {
namespace {

::starlark::Value optional_int(::starlark::Evaluation& ev, const std::optional<uint64_t>& v) {
  if (!v) return ::starlark::Value::none();
  StarlarkSink sink(ev);
  sink.u64(*v);
  return sink.take();
}

::starlark::Value optional_str(::starlark::Evaluation& ev, const std::optional<std::string>& v) {
  return v ? ev.string(*v) : ::starlark::Value::none();
}

error::ExpressionError failure(const ::starlark::Failure& f) {
  return f.kind == ::starlark::Failure::Kind::kParse
             ? error::ExpressionError::starlark_parse(f.text)
             : error::ExpressionError::starlark_eval(f.text);
}

}  // namespace

bool list_items(::starlark::Value v, const ::starlark::Value*& items, uint32_t& size) {
  if (!v.is_list()) return false;
  const ::starlark::ListObj* list = v.as_list();
  items = list->items;
  size = list->size;
  return true;
}

namespace {

// The expanded size of values below the nesting limit; deeper ones count as
// one value (the conversions refuse them on their own).
class SizeWalk {
 public:
  static constexpr uint64_t kValueBytes = 16;
  static constexpr uint64_t kLimit = ::starlark::kMaxHeapBytes;
  static constexpr uint64_t kTooLarge = UINT64_MAX;

  uint64_t size(::starlark::Value v, int depth) {
    if (v.is_string()) return kValueBytes + v.str().size();
    if (!v.is_list() && !v.is_dict()) return kValueBytes;
    if (depth > ::starlark::kMaxValueDepth) return kValueBytes;
    const void* node = v.pointer();
    auto [it, fresh] = known_.try_emplace(node, kInProgress);
    if (!fresh) return it->second == kInProgress ? kTooLarge : it->second;
    uint64_t total = kValueBytes;
    auto add = [&](::starlark::Value x) {
      if (total == kTooLarge) return;
      uint64_t s = size(x, depth + 1);
      total = s == kTooLarge || total + s > kLimit ? kTooLarge : total + s;
    };
    if (v.is_list()) {
      const ::starlark::ListObj* list = v.as_list();
      for (uint32_t i = 0; i < list->size && total != kTooLarge; ++i) add(list->items[i]);
    } else {
      const ::starlark::DictObj* dict = v.as_dict();
      for (uint32_t i = 0; i < dict->used && total != kTooLarge; ++i) {
        const ::starlark::DictEntry& e = dict->entries[i];
        if (e.key.is_unbound()) continue;
        add(e.key);
        add(e.value);
      }
    }
    known_[node] = total;
    return total;
  }

 private:
  static constexpr uint64_t kInProgress = UINT64_MAX - 1;
  std::unordered_map<const void*, uint64_t> known_;
};

}  // namespace

error::Result<base::Unit> check_result_size(::starlark::Value v) {
  if (SizeWalk().size(v, 0) == SizeWalk::kTooLarge) {
    return base::err(error::ExpressionError::starlark_conversion(
        "value too large to convert: it holds itself or expands beyond " +
        std::to_string(SizeWalk::kLimit) + " bytes"));
  }
  return base::Unit{};
}

error::Result<Ran> run(std::string_view program, const params::Params& params) {
  // ORDER CONTEXT_NAMES: the globals are set in this order.
  static constexpr std::array<std::string_view, 8> kNames = {
      "input", "output", "map", "tasks_min", "tasks_max", "depth", "name", "spec"};
  Ran ran{nullptr, ::starlark::Value::none()};
  if (params.cache) {
    auto prepared = params.cache->starlark_program(program, kNames);
    if (!prepared.ok()) return base::err(failure(prepared.error()));
    ran.evaluation = std::make_unique<::starlark::Evaluation>(std::move(prepared).value());
  } else {
    ran.evaluation = std::make_unique<::starlark::Evaluation>(program);
  }
  ::starlark::Evaluation& ev = *ran.evaluation;
  std::optional<::starlark::Value> shared;
  if (params.cache) shared = params.cache->starlark_input(*params.input);
  const ::starlark::Value values[] = {
      shared ? ::starlark::copy_mutable(ev.thread(), *shared) : to_starlark(ev, *params.input),
      params.output ? task_output_to_starlark(ev, params.output->get()) : ::starlark::Value::none(),
      optional_int(ev, params.map),
      optional_int(ev, params.tasks_min),
      optional_int(ev, params.tasks_max),
      optional_int(ev, params.depth),
      optional_str(ev, params.name),
      optional_str(ev, params.spec)};
  for (size_t i = 0; i < kNames.size(); ++i) ev.set_global(kNames[i], values[i]);
  auto result = ev.run();
  if (!result.ok()) return base::err(failure(result.error()));
  ran.value = result.value();
  return ran;
}

}  // namespace functions::expression::starlark
