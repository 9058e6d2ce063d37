// prompt_id: the content identifier of a prompt.
#include "src/agent/completions/message/prompt.hpp"

#include <string>
#include <vector>

#include "python_module/errors.hpp"
#include "python_module/functions/bodies.hpp"
#include "python_module/functions/operations.hpp"
#include "python_module/py_source.hpp"

namespace pymod {

// Reads slots[0] as a message list, prepares it in place and returns the prompt's identifier as a
// new str; nullptr when the read fails.
PyObject* prompt_id(const Slots& slots) {
  using agent::completions::message::Message;
  namespace prompt = agent::completions::message::prompt;
  // The list is read into a local vector, so prepare() changes only this copy and never the
  // caller's objects.
  auto messages = read_arg<std::vector<Message>>(slots[0]);
  if (!messages) return nullptr;
  // Must run before id(): the identifier is computed from the prepared messages, not from the
  // messages as read.
  prompt::prepare(*messages);
  const std::string id = prompt::id(*messages);
  // Passing the size builds the str from exactly id.size() bytes decoded as UTF-8; the result is
  // nullptr with an exception set if they do not decode.
  return PyUnicode_FromStringAndSize(id.data(), static_cast<Py_ssize_t>(id.size()));
}

}  // namespace pymod
