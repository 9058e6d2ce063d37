// Bodies of the Python-visible functions, grouped by the subsystem that owns
// them (one .cpp per group). A function whose subsystem is not built yet is
// served by not_built<I>, which raises NotImplementedError naming it.
#pragma once

#include <optional>

#include "python_module/function_table.hpp"

namespace pymod {

// Raises NotImplementedError("<name> is not implemented yet").
PyObject* raise_not_built(const char* name);

// Reads a generator's seed: nullopt when absent. Returns false with
// TypeError("argument 'seed': ...") or the interpreter's OverflowError set.
bool read_seed(PyObject* seed, std::optional<int64_t>& out);

// identifiers.cpp
// vector_response_id(response) -> str: the content identifier of one rich
// content value after canonicalisation.
PyObject* vector_response_id(const Slots& slots);

// prompt.cpp
// prompt_id(prompt) -> str: the content identifier of a message list after
// canonicalisation.
PyObject* prompt_id(const Slots& slots);

// completions.cpp: the agent_completion and vector_completion families.
PyObject* agent_completion_chunk_merged(const Slots& slots);
PyObject* vector_completion_chunk_merged(const Slots& slots);
PyObject* agent_completion_chunk_normalized(const Slots& slots);
PyObject* vector_completion_chunk_normalized(const Slots& slots);
PyObject* agent_completion_chunk_to_unary(const Slots& slots);
PyObject* vector_completion_chunk_to_unary(const Slots& slots);
PyObject* normalize_agent_completion_for_tests(const Slots& slots);
PyObject* normalize_vector_completion_for_tests(const Slots& slots);
PyObject* generate_agent_completion_chunk(const Slots& slots);
PyObject* generate_vector_completion_chunk(const Slots& slots);

// executions.cpp: the function_execution, function_profile_computation and
// laboratory_execution families.
PyObject* function_execution_chunk_merged(const Slots& slots);
PyObject* function_execution_chunk_normalized(const Slots& slots);
PyObject* function_execution_chunk_to_unary(const Slots& slots);
PyObject* normalize_function_execution_for_tests(const Slots& slots);
PyObject* generate_function_execution_chunk(const Slots& slots);
PyObject* laboratory_execution_chunk_merged(const Slots& slots);
PyObject* laboratory_execution_chunk_normalized(const Slots& slots);
PyObject* laboratory_execution_chunk_to_unary(const Slots& slots);
PyObject* normalize_laboratory_execution_for_tests(const Slots& slots);
PyObject* generate_laboratory_execution_chunk(const Slots& slots);

}  // namespace pymod
