// The response families: a streamed chunk record and the final record its
// chunks accumulate to, one row each.
#include <array>

#include "python_module/functions/bodies.hpp"
#include "python_module/functions/operations.hpp"
#include "src/agent/completions/response/streaming/agent_completion_chunk.hpp"
#include "src/agent/completions/response/unary/agent_completion.hpp"
#include "src/functions/executions/response/unary/task.hpp"
#include "src/functions/inventions/recursive/response/unary/function_invention_recursive.hpp"
#include "src/functions/inventions/response/unary/function_invention.hpp"
#include "src/functions/profiles/computations/response/unary/function_profile_computation.hpp"
#include "src/laboratories/executions/response/unary/laboratory_execution.hpp"
#include "src/random_values.hpp"
#include "src/vector/completions/response/streaming/vector_completion_chunk.hpp"
#include "src/vector/completions/response/unary/vector_completion.hpp"

namespace pymod {
namespace {

using AgentChunk =
    agent::completions::response::streaming::agent_completion_chunk::AgentCompletionChunk;
using AgentFinal = agent::completions::response::unary::agent_completion::AgentCompletion;
using VectorChunk =
    vector::completions::response::streaming::vector_completion_chunk::VectorCompletionChunk;
using VectorFinal = vector::completions::response::unary::vector_completion::VectorCompletion;
using ExecutionChunk =
    functions::executions::response::streaming::function_execution_chunk::FunctionExecutionChunk;
using Execution = functions::executions::response::unary::function_execution::FunctionExecution;
using InventionChunk =
    functions::inventions::response::streaming::function_invention_chunk::FunctionInventionChunk;
using Invention = functions::inventions::response::unary::function_invention::FunctionInvention;
using RecursiveChunk = functions::inventions::recursive::response::streaming::
    function_invention_recursive_chunk::FunctionInventionRecursiveChunk;
using Recursive = functions::inventions::recursive::response::unary::function_invention_recursive::
    FunctionInventionRecursive;
using ProfileChunk = functions::profiles::computations::response::streaming::
    function_profile_computation_chunk::FunctionProfileComputationChunk;
using Profile = functions::profiles::computations::response::unary::function_profile_computation::
    FunctionProfileComputation;
using LaboratoryChunk = laboratories::executions::response::streaming::laboratory_execution_chunk::
    LaboratoryExecutionChunk;
using Laboratory =
    laboratories::executions::response::unary::laboratory_execution::LaboratoryExecution;

}  // namespace

// Seven rows, one per streamed family, each pairing a chunk type with the final record type its
// chunks accumulate to. The first string is the lower-case stem and the second the record's name.
// The pair matches the Chunk and Final parameters of the templates in response_family.hpp:
// chunk_merged and generate_chunk use the chunk type, normalize_for_tests uses the final type, and
// chunk_to_unary uses both. The array's length is kResponseFamilyCount, so adding or removing a
// row means changing that constant too.
const std::array<ResponseFamily, kResponseFamilyCount> kResponseFamilies = {{
    response_family<AgentChunk, AgentFinal>("agent_completion", "AgentCompletion"),
    response_family<VectorChunk, VectorFinal>("vector_completion", "VectorCompletion"),
    response_family<ExecutionChunk, Execution>("function_execution", "FunctionExecution"),
    response_family<InventionChunk, Invention>("function_invention", "FunctionInvention"),
    response_family<RecursiveChunk, Recursive>("function_invention_recursive",
                                               "FunctionInventionRecursive"),
    // The family has no test form: its final record is written back as read.
    response_family<ProfileChunk, Profile>("function_profile_computation",
                                           "FunctionProfileComputation"),
    response_family<LaboratoryChunk, Laboratory>("laboratory_execution", "LaboratoryExecution"),
}};

}  // namespace pymod
