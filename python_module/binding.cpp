/*
 * Binds one fast-call argument vector to a Signature's parameter slots. Positional arguments fill
 * the leading slots first, then each keyword name is matched against the parameter names and put
 * in its slot, and last the required slots are checked. Each failure sets a TypeError whose text
 * begins with the function's name and returns false. The slots hold borrowed pointers, with
 * nullptr for any parameter not given.
 */
#include "python_module/binding.hpp"

#include <string>

#include "python_module/errors.hpp"

namespace pymod {
namespace {

// Prefixes the function's name and "() ", so name "f" and message "takes 1 positional argument"
// give "f() takes 1 positional argument". It always returns false, so callers can return it
// directly.
bool type_error(const Signature& sig, const std::string& message) {
  std::string text = std::string(sig.name) + "() " + message;
  PyErr_SetString(PyExc_TypeError, text.c_str());
  return false;
}

// plural(2, "argument") gives "2 arguments" and plural(1, "argument") gives "1 argument".
std::string plural(size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

bool bind(const Signature& sig, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
          std::array<PyObject*, kMaxParams>& slots) {
  // A nullptr slot marks a parameter not given, and both the duplicate check and the missing check
  // rely on this reset.
  slots.fill(nullptr);
  const size_t given = static_cast<size_t>(nargs);
  if (given > sig.param_count) {
    // With required 1 and param_count 2 this reads "from 1 to 2 positional arguments"; with both
    // equal to 1 it reads "1 positional argument".
    std::string takes = sig.required == sig.param_count
                            ? plural(sig.param_count, "positional argument")
                            : "from " + std::to_string(sig.required) + " to " +
                                  std::to_string(sig.param_count) + " positional arguments";
    return type_error(sig, "takes " + takes + " but " + std::to_string(given) +
                               (given == 1 ? " was given" : " were given"));
  }
  for (size_t i = 0; i < given; ++i) slots[i] = args[i];

  // Keyword values follow the positional ones in `args`, so the value of keyword k is args[given +
  // k].
  const Py_ssize_t nkw = kwnames ? PyTuple_Size(kwnames) : 0;
  for (Py_ssize_t k = 0; k < nkw; ++k) {
    PyObject* name = PyTuple_GetItem(kwnames, k);
    if (!name) return false;
    if (!PyUnicode_Check(name)) return type_error(sig, "keywords must be strings");
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(name, &size);
    // A name that is not UTF-8 (a lone surrogate) names no parameter.
    if (!data) PyErr_Clear();
    std::string_view kw = data ? std::string_view(data, static_cast<size_t>(size)) : "";
    size_t index = sig.param_count;
    for (size_t i = 0; data && i < sig.param_count; ++i) {
      if (sig.params[i] == kw) index = i;
    }
    if (index == sig.param_count) {
      // Formatted from the name object itself, so that any str (one holding
      // NUL or a surrogate among them) is shown whole.
      std::string fn(sig.name);
      PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", fn.c_str(),
                   name);
      return false;
    }
    // The keyword names a slot already filled, either by a positional argument or by an earlier
    // keyword.
    if (slots[index]) {
      return type_error(sig, "got multiple values for argument '" + std::string(kw) + "'");
    }
    slots[index] = args[given + static_cast<size_t>(k)];
  }

  // Only the first `required` slots are checked, and their names are joined in parameter order,
  // for example "missing 2 required positional arguments: 'a' and 'b'".
  std::array<std::string_view, kMaxParams> missing{};
  size_t nmissing = 0;
  for (size_t i = 0; i < sig.required; ++i) {
    if (!slots[i]) missing[nmissing++] = sig.params[i];
  }
  if (nmissing) {
    std::string names;
    for (size_t i = 0; i < nmissing; ++i) {
      if (i) names += (i + 1 == nmissing) ? " and " : ", ";
      names += "'" + std::string(missing[i]) + "'";
    }
    return type_error(sig,
                      "missing " + plural(nmissing, "required positional argument") + ": " + names);
  }
  return true;
}

}  // namespace pymod
