#include "src/functions/expression/starlark/eval.hpp"

#include "lib/starlark/heap.hpp"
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

}  // namespace

bool list_items(::starlark::Value v, const ::starlark::Value*& items, uint32_t& size) {
  if (!v.is_list()) return false;
  const ::starlark::ListObj* list = v.as_list();
  items = list->items;
  size = list->size;
  return true;
}

error::Result<Ran> run(std::string_view program, const params::Params& params) {
  Ran ran{std::make_unique<::starlark::Evaluation>(program), ::starlark::Value::none()};
  ::starlark::Evaluation& ev = *ran.evaluation;
  // ORDER CONTEXT_NAMES: the globals are set in this order.
  ev.set_global("input", to_starlark(ev, *params.input));
  ev.set_global("output", params.output ? task_output_to_starlark(ev, params.output->get())
                                        : ::starlark::Value::none());
  ev.set_global("map", optional_int(ev, params.map));
  ev.set_global("tasks_min", optional_int(ev, params.tasks_min));
  ev.set_global("tasks_max", optional_int(ev, params.tasks_max));
  ev.set_global("depth", optional_int(ev, params.depth));
  ev.set_global("name", optional_str(ev, params.name));
  ev.set_global("spec", optional_str(ev, params.spec));
  auto result = ev.run();
  if (!result.ok()) {
    const ::starlark::Failure& f = result.error();
    return base::err(f.kind == ::starlark::Failure::Kind::kParse
                         ? error::ExpressionError::starlark_parse(f.text)
                         : error::ExpressionError::starlark_eval(f.text));
  }
  ran.value = result.value();
  return ran;
}

}  // namespace functions::expression::starlark
