// Bodies of the Python-visible functions, grouped by the subsystem that owns
// them (one .cpp per group).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "python_module/function_table.hpp"

namespace pymod {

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

// response_families.cpp: the response families, one row each; the function
// table makes each family's five functions from its row:
//   <name>_chunk_merged(a, b)    <name>_chunk_normalized(a)
//   <name>_chunk_to_unary(a)     normalize_<name>_for_tests(a)
//   generate_<name>_chunk(seed=None)
struct ResponseFamily {
  std::string_view name;    // as in the functions' names: "agent_completion"
  std::string_view record;  // the final record, "AgentCompletion"; its chunk
                            // is named with "Chunk" appended
  Body merged;
  Body normalized;
  Body to_unary;
  Body for_tests;
  Body generated;
};
inline constexpr size_t kResponseFamilyCount = 7;
// ORDER FUNCTIONS: each operation's functions are registered in this order.
extern const std::array<ResponseFamily, kResponseFamilyCount> kResponseFamilies;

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
