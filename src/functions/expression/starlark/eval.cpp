#include "src/functions/expression/starlark/eval.hpp"

#include <array>
#include <string>

#include "lib/starlark/convert.hpp"
#include "lib/starlark/copy.hpp"
#include "lib/starlark/heap.hpp"
#include "lib/starlark/limits.hpp"
#include "src/functions/expression/context_cache.hpp"
#include "src/functions/expression/input_value.hpp"
#include "src/functions/expression/starlark/to_starlark.hpp"
#include "src/functions/expression/work_charges.hpp"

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

error::Result<base::Unit> check_result_size(::starlark::Value v) {
  uint64_t size = 0;
  if (::starlark::expansion(v, ::starlark::kMaxHeapBytes, &size) !=
      ::starlark::Expansion::kWithin) {
    return base::err(
        error::ExpressionError::starlark_conversion(::starlark::too_large_to_convert_text()));
  }
  // The size counts 16 bytes a value: the tree the conversion builds.
  work_charges::charge_values(size / 16, size);
  return base::Unit{};
}

error::Result<Ran> run(std::string_view program, const params::Params& params) {
  // ORDER CONTEXT_NAMES: the globals are set in this order.
  static constexpr std::array<std::string_view, 8> kNames = {
      "input", "output", "map", "tasks_min", "tasks_max", "depth", "name", "spec"};
  Ran ran{nullptr, ::starlark::Value::none()};
  work_charges::charge_evaluation();
  if (params.cache) {
    auto prepared = params.cache->starlark_program(program, kNames);
    if (!prepared.ok()) return base::err(failure(prepared.error()));
    ran.evaluation = std::make_unique<::starlark::Evaluation>(std::move(prepared).value());
  } else {
    work_charges::charge_parse(program.size());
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
  // Building the globals: the heap they take (whole blocks, 16 KiB at least)
  // at half a unit per byte, about what setting up an evaluation costs.
  work_charges::charge_values(0, ev.heap().used() / 2);
  auto result = ev.run();
  if (!result.ok()) return base::err(failure(result.error()));
  ran.value = result.value();
  return ran;
}

}  // namespace functions::expression::starlark
