/*
 * Builds the module's function table once. The fixed rows come first, then one row for each family
 * operation crossed with each response family, grouped by operation. A family row gets its name
 * and description by filling placeholders in the operation's patterns, and its docstring opens
 * with a text signature made from the Signature. The table is made on the first call of
 * function_rows and never freed, because each family row's name and docstring point into the
 * table's strings.
 */
#include "python_module/function_table.hpp"

#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "python_module/functions/bodies.hpp"

namespace pymod {
namespace {

// clang-format off
// ORDER FUNCTIONS: registration order, `__all__` following it: these rows,
// then each family operation below over every response family.
constexpr FunctionRow kOwnRows[] = {
    {{"validate_agent", {"agent"}, 1, 1},
     "validate_agent(agent)\n--\n\nValidates an Agent configuration and computes its content-addressed ID.\n\nReturns the validated Agent as a Python dict with its computed `id` field.",
     &validate_agent},
    {{"validate_swarm", {"swarm", "remote_agents"}, 2, 1, none_absent(1)},
     "validate_swarm(swarm, remote_agents=None)\n--\n\nValidates an Swarm configuration and computes its content-addressed ID.\n\nReturns the validated Swarm as a Python dict with its computed `id` field.",
     &validate_swarm},
    {{"prompt_id", {"prompt"}, 1, 1},
     "prompt_id(prompt)\n--\n\nComputes a content-addressed ID for chat messages.\n\nReturns a base62-encoded hash string uniquely identifying the prompt content.",
     &prompt_id},
    {{"vector_response_id", {"response"}, 1, 1},
     "vector_response_id(response)\n--\n\nComputes a content-addressed ID for a vector completion response option.\n\nReturns a base62-encoded hash string uniquely identifying the response content.",
     &vector_response_id},
    {{"validate_function_input", {"function", "input"}, 2, 2},
     "validate_function_input(function, input)\n--\n\nValidates function input against its schema.\n\nReturns True if valid, False if invalid, None for inline functions.",
     &validate_function_input},
    {{"compile_function_tasks", {"function", "input"}, 2, 2},
     "compile_function_tasks(function, input)\n--\n\nCompiles a Function's task expressions for a given input.\n\nReturns a list with one entry per task expression: None for a skipped task, a task dict, or a list of task dicts for a mapped task.",
     &compile_function_tasks},
    {{"compile_function_output_length", {"function", "input"}, 2, 2},
     "compile_function_output_length(function, input)\n--\n\nComputes the expected output length for a vector Function.\n\nReturns the expected output length, or None for scalar/inline functions.",
     &compile_function_output_length},
    {{"compile_function_input_split", {"function", "input"}, 2, 2},
     "compile_function_input_split(function, input)\n--\n\nCompiles the `input_split` expression to split input into sub-inputs.\n\nReturns a list of split inputs, or None for scalar functions.",
     &compile_function_input_split},
    {{"compile_function_input_merge", {"function", "input"}, 2, 2},
     "compile_function_input_merge(function, input)\n--\n\nCompiles the `input_merge` expression to merge sub-inputs back into one.\n\nReturns the merged input, or None for scalar functions.",
     &compile_function_input_merge},
    {{"check_vector_fields", {"fields"}, 1, 1},
     "check_vector_fields(fields)\n--\n\nValidates vector function fields (output_length, input_split, input_merge).",
     &check_vector_fields},
    {{"check_scalar_fields", {"fields"}, 1, 1},
     "check_scalar_fields(fields)\n--\n\nValidates scalar function fields (input_schema only).",
     &check_scalar_fields},
    {{"alpha_check_leaf_scalar_function", {"function"}, 1, 1},
     "alpha_check_leaf_scalar_function(function)\n--\n\nAlpha check for a leaf scalar function (depth 0, scalar output).",
     &alpha_check_leaf_scalar_function},
    {{"alpha_check_branch_scalar_function", {"function", "children"}, 2, 2, none_absent(1)},
     "alpha_check_branch_scalar_function(function, children)\n--\n\nAlpha check for a branch scalar function (depth > 0, scalar output).",
     &alpha_check_branch_scalar_function},
    {{"alpha_check_leaf_vector_function", {"function"}, 1, 1},
     "alpha_check_leaf_vector_function(function)\n--\n\nAlpha check for a leaf vector function (depth 0, vector output).",
     &alpha_check_leaf_vector_function},
    {{"alpha_check_branch_vector_function", {"function", "children"}, 2, 2, none_absent(1)},
     "alpha_check_branch_vector_function(function, children)\n--\n\nAlpha check for a branch vector function (depth > 0, vector output).",
     &alpha_check_branch_vector_function},
};
// clang-format on

// The five operations of a response family, in registration order. In the
// name and the description, {name} stands for the family's name, {Record}
// for its final record's and {a} for the article that record takes.
struct FamilyOperation {
  // A pattern with placeholders, for example "{name}_chunk_merged".
  std::string_view name;
  // Left empty here; make_table sets it to the expanded name.
  Signature sig;  // without the name
  std::string_view description;
  // Selects which of a family's bodies this operation calls; &ResponseFamily::merged picks
  // family.merged.
  Body ResponseFamily::*body;
};

// clang-format off
constexpr FamilyOperation kFamilyOperations[] = {
    {"{name}_chunk_merged", {{}, {"a", "b"}, 2, 2},
     "Merges two {Record}Chunks via push and returns the merged result.",
     &ResponseFamily::merged},
    {"{name}_chunk_normalized", {{}, {"a"}, 1, 1},
     "Normalizes {a} {Record}Chunk by round-tripping through records.",
     &ResponseFamily::normalized},
    {"{name}_chunk_to_unary", {{}, {"a"}, 1, 1},
     "Converts an accumulated {Record}Chunk to {a} {Record} (unary).",
     &ResponseFamily::to_unary},
    {"normalize_{name}_for_tests", {{}, {"a"}, 1, 1},
     "Normalizes {a} {Record} for test snapshot stability.",
     &ResponseFamily::for_tests},
    {"generate_{name}_chunk", {{}, {"seed"}, 1, 0, none_absent(0)},
     "Generates a random {Record}Chunk. Optional seed for reproducibility.",
     &ResponseFamily::generated},
};
// clang-format on

constexpr size_t kOwnCount = std::size(kOwnRows);
// The table's size is fixed at compile time, so adding a row or a family without changing
// kFunctionCount fails here instead of leaving rows unfilled or writing past the array.
static_assert(kOwnCount + std::size(kFamilyOperations) * kResponseFamilyCount == kFunctionCount);

std::string expand(std::string_view pattern, const ResponseFamily& family) {
  // The article follows the first letter of the record name, and only uppercase vowels count:
  // "Agent" gives "an", while "Chunk" gives "a". front() requires a non-empty record name.
  const bool vowel =
      std::string_view("AEIOU").find(family.record.front()) != std::string_view::npos;
  const std::pair<std::string_view, std::string_view> fills[] = {
      {"{name}", family.name}, {"{Record}", family.record}, {"{a}", vowel ? "an" : "a"}};
  std::string out;
  // Scans left to right. At each position it tries every placeholder and otherwise copies one
  // character, so other braces pass through literally and inserted text is never scanned again.
  // For example, name "x" turns "{name}_chunk_merged" into "x_chunk_merged".
  while (!pattern.empty()) {
    bool filled = false;
    for (const auto& [key, value] : fills) {
      if (pattern.starts_with(key)) {
        out += value;
        pattern.remove_prefix(key.size());
        filled = true;
        break;
      }
    }
    if (!filled) {
      out += pattern.front();
      pattern.remove_prefix(1);
    }
  }
  return out;
}

// The text signature that opens a docstring: parameters past the required
// ones default to None.
std::string text_signature(std::string_view name, const Signature& sig) {
  // Parameters {"a", "b"} with required 2 give "f(a, b)"; {"seed"} with required 0 gives
  // "f(seed=None)".
  std::string out(name);
  out += '(';
  for (size_t p = 0; p < sig.param_count; ++p) {
    if (p > 0) out += ", ";
    out += sig.params[p];
    if (p >= sig.required) out += "=None";
  }
  out += ')';
  return out;
}

// The rows and the texts of the family rows they point into.
struct Table {
  std::array<FunctionRow, kFunctionCount> rows;
  // Indexed by a family row's position minus kOwnCount, in the same order as the family rows in
  // `rows`.
  std::array<std::string, kFunctionCount - kOwnCount> names;
  std::array<std::string, kFunctionCount - kOwnCount> docs;
};

const Table* make_table() {
  // The table is held by unique_ptr while it is filled, so an exception thrown partway through
  // building frees the partial table.
  auto table = std::make_unique<Table>();
  size_t i = 0;
  for (const FunctionRow& row : kOwnRows) table->rows[i++] = row;
  // Indexes the family-row strings; it stays equal to i - kOwnCount throughout the loop.
  size_t text = 0;
  for (const FamilyOperation& op : kFamilyOperations) {
    for (const ResponseFamily& family : kResponseFamilies) {
      // These are references into fixed-size arrays whose elements never move, so the name view
      // and doc.c_str() stored in the row stay valid while the table lives.
      std::string& name = table->names[text];
      std::string& doc = table->docs[text];
      ++text;
      name = expand(op.name, family);
      // The "name(params)\n--\n\n" opening is the form CPython reads as a function's
      // __text_signature__, and it is the same form the fixed rows use.
      doc = text_signature(name, op.sig) + "\n--\n\n" + expand(op.description, family);
      Signature sig = op.sig;
      sig.name = name;
      // family.*op.body gives this family's own body for the operation.
      table->rows[i++] = FunctionRow{sig, doc.c_str(), family.*op.body};
    }
  }
  // Ownership passes to the static pointer in function_rows, which never deletes it.
  return table.release();
}

}  // namespace

const std::array<FunctionRow, kFunctionCount>& function_rows() {
  // The static local is initialized once, on the first call, and every later call returns the same
  // rows.
  static const Table* const table = make_table();  // never destroyed: functions point into it
  return table->rows;
}

}  // namespace pymod
