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

// agent.cpp
// validate_agent(agent) -> dict: the validated agent with its computed id.
PyObject* validate_agent(const Slots& slots);

// swarm.cpp
// validate_swarm(swarm, remote_agents=None) -> dict: the validated swarm with
// its computed id.
PyObject* validate_swarm(const Slots& slots);

// identifiers.cpp
// vector_response_id(response) -> str: the content identifier of one rich
// content value after canonicalisation.
PyObject* vector_response_id(const Slots& slots);

// prompt.cpp
// prompt_id(prompt) -> str: the content identifier of a message list after
// canonicalisation.
PyObject* prompt_id(const Slots& slots);

// function.cpp
// validate_function_input(function, input) -> True, False or None.
PyObject* validate_function_input(const Slots& slots);
// compile_function_tasks(function, input) -> list of None, task dicts and
// lists of task dicts.
PyObject* compile_function_tasks(const Slots& slots);
// compile_function_output_length(function, input) -> int or None.
PyObject* compile_function_output_length(const Slots& slots);
// compile_function_input_split(function, input) -> list of inputs or None.
PyObject* compile_function_input_split(const Slots& slots);
// compile_function_input_merge(function, input) -> one input or None.
PyObject* compile_function_input_merge(const Slots& slots);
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
// inventions.cpp: the function_invention and function_invention_recursive families.
PyObject* function_invention_chunk_merged(const Slots& slots);
PyObject* function_invention_recursive_chunk_merged(const Slots& slots);
PyObject* function_invention_chunk_normalized(const Slots& slots);
PyObject* function_invention_recursive_chunk_normalized(const Slots& slots);
PyObject* function_invention_chunk_to_unary(const Slots& slots);
PyObject* function_invention_recursive_chunk_to_unary(const Slots& slots);
PyObject* normalize_function_invention_for_tests(const Slots& slots);
PyObject* normalize_function_invention_recursive_for_tests(const Slots& slots);
PyObject* generate_function_invention_chunk(const Slots& slots);
PyObject* generate_function_invention_recursive_chunk(const Slots& slots);

// executions.cpp: the function_execution, function_profile_computation and
// laboratory_execution families.
PyObject* function_execution_chunk_merged(const Slots& slots);
PyObject* function_execution_chunk_normalized(const Slots& slots);
PyObject* function_execution_chunk_to_unary(const Slots& slots);
PyObject* normalize_function_execution_for_tests(const Slots& slots);
PyObject* generate_function_execution_chunk(const Slots& slots);
PyObject* function_profile_computation_chunk_merged(const Slots& slots);
PyObject* function_profile_computation_chunk_normalized(const Slots& slots);
PyObject* function_profile_computation_chunk_to_unary(const Slots& slots);
PyObject* normalize_function_profile_computation_for_tests(const Slots& slots);
PyObject* generate_function_profile_computation_chunk(const Slots& slots);
PyObject* laboratory_execution_chunk_merged(const Slots& slots);
PyObject* laboratory_execution_chunk_normalized(const Slots& slots);
PyObject* laboratory_execution_chunk_to_unary(const Slots& slots);
PyObject* normalize_laboratory_execution_for_tests(const Slots& slots);
PyObject* generate_laboratory_execution_chunk(const Slots& slots);

// checks.cpp
// check_scalar_fields(fields) -> None, or ValueError with the check's coded
// message.
PyObject* check_scalar_fields(const Slots& slots);
// check_vector_fields(fields) -> None, or ValueError with the check's coded
// message.
PyObject* check_vector_fields(const Slots& slots);

// alpha_checks.cpp: the four alpha checks -> None, or ValueError with the
// check's coded message.
PyObject* alpha_check_leaf_scalar_function(const Slots& slots);
PyObject* alpha_check_branch_scalar_function(const Slots& slots);
PyObject* alpha_check_leaf_vector_function(const Slots& slots);
PyObject* alpha_check_branch_vector_function(const Slots& slots);

}  // namespace pymod
