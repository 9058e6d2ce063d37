/*
 * Bodies of two test entry points: one turns a bytes argument into its content identifier as a
 * str, the other reads any Python value by the module's Python rules as an assistant message and
 * writes the record back as a new Python object.
 */
#include "python_module/testing/content.hpp"

#include <string>
#include <string_view>

#include "python_module/errors.hpp"
#include "python_module/py_sink.hpp"
#include "python_module/py_source.hpp"
#include "src/agent/completions/message/assistant_message.hpp"
#include "src/content_id.hpp"

namespace pymod::testing {

PyObject* content_id(const Slots& slots) {
  char* data = nullptr;
  Py_ssize_t size = 0;
  // A non-zero result means the argument is not bytes and the interpreter's exception is already
  // set, so null is returned as is; `data` stays borrowed from the bytes object.
  if (PyBytes_AsStringAndSize(slots[0], &data, &size) != 0) return nullptr;
  const std::string id = ::content_id::of_bytes(std::string_view(data, static_cast<size_t>(size)));
  return PyUnicode_FromStringAndSize(id.data(), static_cast<Py_ssize_t>(id.size()));
}

PyObject* read_assistant_message(const Slots& slots) {
  using agent::completions::message::assistant_message::AssistantMessage;
  // The default room reads the message at most kMaxNesting levels deep, under a budget of its own.
  auto message = from_py<AssistantMessage>(slots[0]);
  if (!message.ok()) return raise_read_error(message.error());
  return to_py(message.value());
}

}  // namespace pymod::testing
