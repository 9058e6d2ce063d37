// prompt_id: the content identifier of a prompt.
#include "src/agent/completions/message/prompt.hpp"

#include <string>
#include <vector>

#include "python_module/errors.hpp"
#include "python_module/functions/bodies.hpp"
#include "python_module/py_source.hpp"

namespace pymod {

PyObject* prompt_id(const Slots& slots) {
  using agent::completions::message::Message;
  namespace prompt = agent::completions::message::prompt;
  auto messages = from_py<std::vector<Message>>(slots[0]);
  if (!messages.ok()) return raise_read_error(messages.error());
  prompt::prepare(messages.value());
  const std::string id = prompt::id(messages.value());
  return PyUnicode_FromStringAndSize(id.data(), static_cast<Py_ssize_t>(id.size()));
}

}  // namespace pymod
