// Identifier functions: the content identifier of a canonicalised value.
#include <string>

#include "python_module/errors.hpp"
#include "python_module/functions/bodies.hpp"
#include "python_module/functions/operations.hpp"
#include "python_module/py_source.hpp"
#include "src/agent/completions/message/rich_content/rich_content.hpp"

namespace pymod {

// The identifier is taken from the value after prepare, so it is computed on the prepared form
// rather than on the form as read.
PyObject* vector_response_id(const Slots& slots) {
  using agent::completions::message::rich_content::RichContent;
  auto response = read_arg<RichContent>(slots[0]);
  // read_arg has already set the ValueError, or left the interrupt pending.
  if (!response) return nullptr;
  response->prepare();
  const std::string id = response->id();
  // The length is passed explicitly, and the bytes are decoded as UTF-8.
  return PyUnicode_FromStringAndSize(id.data(), static_cast<Py_ssize_t>(id.size()));
}

}  // namespace pymod
