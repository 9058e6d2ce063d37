// The function_invention and function_invention_recursive families.
#include "python_module/functions/operations.hpp"
#include "src/functions/inventions/recursive/response/unary/function_invention_recursive.hpp"
#include "src/functions/inventions/response/unary/function_invention.hpp"
#include "src/random_values.hpp"

namespace pymod {

namespace {

using InventionChunk =
    functions::inventions::response::streaming::function_invention_chunk::FunctionInventionChunk;
using Invention = functions::inventions::response::unary::function_invention::FunctionInvention;
using RecursiveChunk = functions::inventions::recursive::response::streaming::
    function_invention_recursive_chunk::FunctionInventionRecursiveChunk;
using Recursive = functions::inventions::recursive::response::unary::function_invention_recursive::
    FunctionInventionRecursive;

}  // namespace

// Only the first chunk's texts are memoised; the second's strings are decoded anew, while its dict
// keys reuse the shared key memo.
PyObject* function_invention_chunk_merged(const Slots& s) { return merged<InventionChunk>(s); }
PyObject* function_invention_chunk_normalized(const Slots& s) {
  return normalized<InventionChunk>(s);
}
// Moves the read chunk into Invention::from, converting one chunk into a FunctionInvention.
PyObject* function_invention_chunk_to_unary(const Slots& s) {
  return to_unary<InventionChunk, Invention>(s);
}
// Read with kFinalRecordRoom, and test-normalised only if FunctionInvention declares
// normalize_for_tests.
PyObject* normalize_function_invention_for_tests(const Slots& s) { return for_tests<Invention>(s); }
PyObject* generate_function_invention_chunk(const Slots& s) { return generated<InventionChunk>(s); }

// The recursive family's bodies mirror the plain invention family's, over their own chunk and
// final types.
PyObject* function_invention_recursive_chunk_merged(const Slots& s) {
  return merged<RecursiveChunk>(s);
}
PyObject* function_invention_recursive_chunk_normalized(const Slots& s) {
  return normalized<RecursiveChunk>(s);
}
PyObject* function_invention_recursive_chunk_to_unary(const Slots& s) {
  // RecursiveChunk converts only to Recursive, through Recursive::from.
  return to_unary<RecursiveChunk, Recursive>(s);
}
PyObject* normalize_function_invention_recursive_for_tests(const Slots& s) {
  return for_tests<Recursive>(s);
}
// A failed draw becomes ValueError with the draw error's text.
PyObject* generate_function_invention_recursive_chunk(const Slots& s) {
  return generated<RecursiveChunk>(s);
}

}  // namespace pymod
