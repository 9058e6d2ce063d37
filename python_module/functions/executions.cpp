// The function_execution, function_profile_computation and
// laboratory_execution families.
#include "python_module/functions/operations.hpp"
#include "src/functions/executions/response/unary/task.hpp"
#include "src/functions/profiles/computations/response/unary/function_profile_computation.hpp"
#include "src/laboratories/executions/response/unary/laboratory_execution.hpp"
#include "src/random_values.hpp"

namespace pymod {

namespace {

using ExecutionChunk =
    functions::executions::response::streaming::function_execution_chunk::FunctionExecutionChunk;
using Execution = functions::executions::response::unary::function_execution::FunctionExecution;
using ProfileChunk = functions::profiles::computations::response::streaming::
    function_profile_computation_chunk::FunctionProfileComputationChunk;
using Profile = functions::profiles::computations::response::unary::function_profile_computation::
    FunctionProfileComputation;
using LaboratoryChunk = laboratories::executions::response::streaming::laboratory_execution_chunk::
    LaboratoryExecutionChunk;
using Laboratory =
    laboratories::executions::response::unary::laboratory_execution::LaboratoryExecution;

}  // namespace

// Both arguments must read as FunctionExecutionChunk; if push reports a failure, such as an
// overflowed sum, it becomes ValueError with that error's text.
PyObject* function_execution_chunk_merged(const Slots& s) { return merged<ExecutionChunk>(s); }
PyObject* function_execution_chunk_normalized(const Slots& s) {
  return normalized<ExecutionChunk>(s);
}
// Takes a single chunk: Execution::from sees only this one, so merging many chunks first is the
// caller's job.
PyObject* function_execution_chunk_to_unary(const Slots& s) {
  return to_unary<ExecutionChunk, Execution>(s);
}
// Reads the final FunctionExecution with kFinalRecordRoom, unlike the chunk bodies, which pass no
// room.
PyObject* normalize_function_execution_for_tests(const Slots& s) { return for_tests<Execution>(s); }
// The draw's only input is the bytes made from the seed, and a failed draw becomes ValueError.
PyObject* generate_function_execution_chunk(const Slots& s) { return generated<ExecutionChunk>(s); }

// Whether a failed push can be reported is decided at compile time by the return type of
// ProfileChunk::push.
PyObject* function_profile_computation_chunk_merged(const Slots& s) {
  return merged<ProfileChunk>(s);
}
PyObject* function_profile_computation_chunk_normalized(const Slots& s) {
  return normalized<ProfileChunk>(s);
}
// The pairing is fixed here: ProfileChunk converts only to Profile.
PyObject* function_profile_computation_chunk_to_unary(const Slots& s) {
  return to_unary<ProfileChunk, Profile>(s);
}
// The family has no test form: the final record is written back as read.
PyObject* normalize_function_profile_computation_for_tests(const Slots& s) {
  return for_tests<Profile>(s);
}
// As in every generator, a seed of None is absent, not zero.
PyObject* generate_function_profile_computation_chunk(const Slots& s) {
  return generated<ProfileChunk>(s);
}
// The first argument is read before the second, so a bad first chunk stops the call before the
// second is read.
PyObject* laboratory_execution_chunk_merged(const Slots& s) { return merged<LaboratoryChunk>(s); }
PyObject* laboratory_execution_chunk_normalized(const Slots& s) {
  return normalized<LaboratoryChunk>(s);
}
PyObject* laboratory_execution_chunk_to_unary(const Slots& s) {
  return to_unary<LaboratoryChunk, Laboratory>(s);
}
// Passes kFinalRecordRoom to the reader, as each for_tests body does.
PyObject* normalize_laboratory_execution_for_tests(const Slots& s) {
  return for_tests<Laboratory>(s);
}
// The drawn LaboratoryExecutionChunk is written as a new dict through the record's writer.
PyObject* generate_laboratory_execution_chunk(const Slots& s) {
  return generated<LaboratoryChunk>(s);
}

}  // namespace pymod
