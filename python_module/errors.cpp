/*
 * Converts between Python exceptions and UTF-8 text: it renders objects, type names and pending
 * exceptions as text, and it raises ValueError from texts and reading failures. Errors met while
 * rendering are cleared only when they are Exception subclasses, so that any other exception
 * raised by user code stays pending.
 */
#include "python_module/errors.hpp"

#include "python_module/py_ref.hpp"

namespace pymod {

bool clear_ordinary_error() {
  if (PyErr_Occurred() && PyErr_ExceptionMatches(PyExc_Exception)) PyErr_Clear();
  return !PyErr_Occurred();
}

std::string to_utf8(PyObject* o) {
  if (!o) return "";
  PyRef s = PyRef::steal(PyObject_Str(o));
  if (!s) {
    clear_ordinary_error();
    return "<unprintable>";
  }
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(s.get(), &size);
  // A str holding a lone surrogate has no UTF-8 form; that encoding error is cleared and the
  // placeholder returned.
  if (!data) {
    PyErr_Clear();
    return "<unprintable>";
  }
  return std::string(data, static_cast<size_t>(size));
}

static std::string name_of_type(PyObject* type) {
  PyRef name = PyRef::steal(PyObject_GetAttrString(type, "__name__"));
  if (!name) {
    clear_ordinary_error();
    return "object";
  }
  return to_utf8(name.get());
}

std::string type_name(PyObject* o) { return name_of_type(reinterpret_cast<PyObject*>(Py_TYPE(o))); }

std::string take_exception_text() {
  PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
  PyErr_Fetch(&type, &value, &tb);
  // Normalizing makes `value` an instance, so its str is the message even when the exception was
  // set as a bare type or with a plain value.
  PyErr_NormalizeException(&type, &value, &tb);
  PyRef t = PyRef::steal(type), v = PyRef::steal(value), b = PyRef::steal(tb);
  std::string text = t ? name_of_type(t.get()) : "Exception";
  text += ": ";
  text += to_utf8(v.get());
  return text;
}

PyObject* raise_value_error(std::string_view text) {
  PyRef msg = PyRef::steal(
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace"));
  // With "replace", invalid UTF-8 bytes become replacement characters. If the message object
  // cannot be made, its own error is left pending instead of a ValueError.
  if (msg) PyErr_SetObject(PyExc_ValueError, msg.get());
  return nullptr;
}

PyObject* raise_read_error(const record::Error& error) { return raise_value_error(error.message); }

PyObject* raise_value_error(const record::Message& message) {
  // A fatal message keeps an exception that is already pending rather than replacing it with a
  // ValueError.
  if (message.fatal() && PyErr_Occurred()) return nullptr;
  return raise_value_error(std::string_view(message.render()));
}

}  // namespace pymod
