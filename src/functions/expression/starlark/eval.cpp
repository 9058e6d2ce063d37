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

// ORDER CONTEXT_NAMES: the globals are set in this order.
constexpr std::array<std::string_view, 8> kNames = {"input",     "output", "map",  "tasks_min",
                                                    "tasks_max", "depth",  "name", "spec"};

// Sets the context's globals, `input` its value, and runs the program.
base::Result<::starlark::Value, ::starlark::Failure> run_with(::starlark::Evaluation& ev,
                                                              ::starlark::Value input,
                                                              const params::Params& params) {
  const ::starlark::Value values[] = {
      input,
      params.output ? task_output_to_starlark(ev, params.output->get()) : ::starlark::Value::none(),
      optional_int(ev, params.map),
      optional_int(ev, params.tasks_min),
      optional_int(ev, params.tasks_max),
      optional_int(ev, params.depth),
      optional_str(ev, params.name),
      optional_str(ev, params.spec)};
  if (ev.prepared()) {
    ev.set_prepared_globals(values);
  } else {
    for (size_t i = 0; i < kNames.size(); ++i) ev.set_global(kNames[i], values[i]);
  }
  // Building the globals: the heap they take (whole blocks, 16 KiB at least)
  // at half a unit per byte, about what setting up an evaluation costs.
  work_charges::charge_values(0, ev.heap().used() / 2);
  return ev.run();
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
  work_charges::charge_evaluation();
  std::shared_ptr<const ::starlark::PreparedProgram> prepared;
  std::optional<::starlark::Value> shared;
  if (params.cache) {
    auto p = params.cache->starlark_program(program, kNames);
    if (!p.ok()) return base::err(failure(p.error()));
    prepared = std::move(p).value();
    shared = params.cache->starlark_input(*params.input);
  }
  auto evaluation = [&] {
    if (prepared) return std::make_unique<::starlark::Evaluation>(prepared);
    // Parsed for this evaluation alone.
    work_charges::charge_parse(program.size());
    return std::make_unique<::starlark::Evaluation>(program);
  };
  Ran ran{evaluation(), ::starlark::Value::none()};
  auto result =
      run_with(*ran.evaluation,
               shared ? *shared : input_to_starlark(*ran.evaluation, *params.input), params);
  // The shared input is frozen. A run has no effect beyond its value, so a
  // program that tries to change its input is run again on a copy of its
  // own, and ends as if it had had that copy from the start.
  if (!result.ok() && shared && ran.evaluation->thread().mutated_frozen()) {
    ran.evaluation = evaluation();
    result = run_with(*ran.evaluation, ::starlark::copy_mutable(ran.evaluation->thread(), *shared),
                      params);
  }
  if (!result.ok()) return base::err(failure(result.error()));
  ran.value = result.value();
  return ran;
}

}  // namespace functions::expression::starlark
