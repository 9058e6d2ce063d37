// validate_agent: an agent definition canonicalised, validated and identified.
#include "src/agent/agent.hpp"

#include <utility>

#include "python_module/errors.hpp"
#include "python_module/functions/bodies.hpp"
#include "python_module/py_sink.hpp"
#include "python_module/py_source.hpp"

namespace pymod {

PyObject* validate_agent(const Slots& slots) {
  auto definition = from_py<agent::agent::AgentBase>(slots[0]);
  if (!definition.ok()) return raise_read_error(definition.error());
  auto validated = std::move(definition.value()).convert();
  if (!validated.ok()) return raise_value_error(validated.error());
  return to_py(validated.value());
}

}  // namespace pymod
