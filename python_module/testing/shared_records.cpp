/*
 * Test entry points that each read their argument slot, through from_py or a decimal visitor, call
 * one library routine, and write the result back as a Python object, str or tuple. Read failures
 * are raised through raise_read_error and library refusals as ValueError. The one exception is
 * decimal_from_f32_bits, which turns a refusal into "0". seed_to_bytes reads its integer with the
 * C API instead, so that it can reword a TypeError.
 */
#include "python_module/testing/shared_records.hpp"

#include <bit>
#include <cstdint>
#include <optional>
#include <string>

#include "lib/decimal/decimal.hpp"
#include "lib/rand/seed.hpp"
#include "python_module/errors.hpp"
#include "python_module/py_ref.hpp"
#include "python_module/py_sink.hpp"
#include "python_module/py_source.hpp"
#include "src/decimal_readers.hpp"
#include "src/error/response_error.hpp"
#include "src/remote/remote_path.hpp"
#include "src/weights/weights.hpp"

namespace pymod::testing {
namespace {

PyObject* new_str(std::string_view s) {
  return PyUnicode_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size()));
}

// A pair of new references as a tuple; nullptr (exception set) when either
// is missing or the tuple cannot be made.
PyObject* pair(PyRef first, PyRef second) {
  // The pair owns both references. A missing one means its maker already set the exception.
  // PyTuple_Pack takes its own references, and the PyRefs drop theirs on return.
  if (!first || !second) return nullptr;
  return PyTuple_Pack(2, first.get(), second.get());
}

}  // namespace

PyObject* seed_to_bytes(const Slots& slots) {
  std::optional<int64_t> seed;
  // An absent slot and None both leave the seed empty.
  if (slots[0] && slots[0] != Py_None) {
    long long v = PyLong_AsLongLong(slots[0]);
    // -1 is a valid seed, so only -1 together with a set exception means the read failed.
    if (v == -1 && PyErr_Occurred()) {
      // Only a TypeError is reworded; any other error, such as an OverflowError for an int outside
      // 64 bits, propagates unchanged.
      if (!PyErr_ExceptionMatches(PyExc_TypeError)) return nullptr;
      std::string text = take_exception_text();
      // Getting the text can itself raise, and that exception then wins.
      if (PyErr_Occurred()) return nullptr;
      const std::string prefix = "TypeError: ";
      // The "TypeError: " prefix is stripped, so a message like "TypeError: x" is raised again as
      // TypeError("argument 'seed': x").
      if (text.rfind(prefix, 0) == 0) text.erase(0, prefix.size());
      PyErr_Format(PyExc_TypeError, "argument 'seed': %s", text.c_str());
      return nullptr;
    }
    seed = static_cast<int64_t>(v);
  }
  auto bytes = rng::seed_to_bytes(seed);
  return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<Py_ssize_t>(bytes.size()));
}

PyObject* decimal_from_f64(const Slots& slots) {
  auto x = from_py<double>(slots[0]);
  if (!x.ok()) return raise_read_error(x.error());
  auto d = decimal::Decimal::from_f64(x.value());
  if (!d.ok()) return raise_value_error(decimal::error_text(d.error()));
  return new_str(d.value().to_string());
}

PyObject* decimal_to_f64(const Slots& slots) {
  PySource source(slots[0]);
  auto d = decimal_readers::NumericDecimalVisitor::read(source);
  if (!d.ok()) return raise_read_error(d.error());
  return PyFloat_FromDouble(d.value().to_f64());
}

PyObject* decimal_from_f32_bits(const Slots& slots) {
  auto bits = from_py<uint32_t>(slots[0]);
  if (!bits.ok()) return raise_read_error(bits.error());
  auto d = decimal::Decimal::from_f32(std::bit_cast<float>(bits.value()));
  // A refused conversion gives the text "0" rather than an error.
  return new_str(d.ok() ? d.value().to_string() : "0");
}

PyObject* read_decimal_vec_vec(const Slots& slots) {
  auto v = from_py<decimal_readers::DecimalVecVec>(slots[0]);
  if (!v.ok()) return raise_read_error(v.error());
  return to_py(v.value());
}

PyObject* read_response_error(const Slots& slots) {
  auto e = from_py<error::response_error::ResponseError>(slots[0]);
  if (!e.ok()) return raise_read_error(e.error());
  return to_py(e.value());
}

PyObject* remote_path_key(const Slots& slots) {
  auto path = from_py<remote::RemotePath>(slots[0]);
  if (!path.ok()) return raise_read_error(path.error());
  // The locator as written back and its key are paired; if either write failed, the pair is
  // nullptr with the exception set.
  return pair(PyRef::steal(to_py(path.value())), PyRef::steal(new_str(path.value().key())));
}

PyObject* weights_and_invert(const Slots& slots) {
  auto w = from_py<weights::Weights>(slots[0]);
  if (!w.ok()) return raise_read_error(w.error());
  // The weights are written before the pairs are computed, so a write failure returns before any
  // list is built.
  PyRef written = PyRef::steal(to_py(w.value()));
  if (!written) return nullptr;
  auto pairs = w.value().to_weights_and_invert();
  PyRef list = PyRef::steal(PyList_New(0));
  if (!list) return nullptr;
  for (const auto& [weight, invert] : pairs) {
    // Each item is a tuple of the weight's decimal text and the matching Python bool.
    PyRef item = PyRef::steal(pair(PyRef::steal(new_str(weight.to_string())),
                                   PyRef::borrow(invert ? Py_True : Py_False)));
    if (!item || PyList_Append(list.get(), item.get()) < 0) return nullptr;
  }
  // Both lists move into the final tuple, which becomes the result.
  return pair(std::move(written), std::move(list));
}

}  // namespace pymod::testing
