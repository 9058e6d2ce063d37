// validate_swarm: a swarm definition resolved, merged, validated and identified.
#include "src/swarm/swarm.hpp"

#include <optional>
#include <utility>

#include "python_module/errors.hpp"
#include "python_module/functions/bodies.hpp"
#include "python_module/py_sink.hpp"
#include "python_module/py_source.hpp"

namespace pymod {

PyObject* validate_swarm(const Slots& slots) {
  using ::swarm::swarm::RemoteAgents;
  using ::swarm::swarm::SwarmBase;
  PySource swarm_source(slots[0]);
  auto definition = SwarmBase::deserialize(swarm_source);
  if (!definition.ok()) return raise_read_error(definition.error());
  // Read before anything is converted, so a bad map fails the call first.
  std::optional<RemoteAgents> remote_agents;
  if (slots[1] && slots[1] != Py_None) {
    PySource map_source(slots[1]);
    auto read = ::swarm::swarm::read_remote_agents(map_source);
    if (!read.ok()) return raise_read_error(read.error());
    remote_agents = std::move(read).value();
  }
  auto validated = std::move(definition.value()).convert(remote_agents ? &*remote_agents : nullptr);
  if (!validated.ok()) return raise_value_error(validated.error());
  return to_py(validated.value());
}

}  // namespace pymod
