// Random task expressions and remote functions, drawn from their tables.
#include "lib/record/random.hpp"
#include "src/functions/function.hpp"
#include "src/functions/task.hpp"

namespace functions::task {

rng::BuildResult<ScalarFunctionTaskExpression> ScalarFunctionTaskExpression::random(
    rng::Unstructured& u) {
  return record::random_from_table<ScalarFunctionTaskExpression>(u);
}
rng::BuildResult<VectorFunctionTaskExpression> VectorFunctionTaskExpression::random(
    rng::Unstructured& u) {
  return record::random_from_table<VectorFunctionTaskExpression>(u);
}
rng::BuildResult<VectorCompletionTaskExpression> VectorCompletionTaskExpression::random(
    rng::Unstructured& u) {
  return record::random_from_table<VectorCompletionTaskExpression>(u);
}
rng::BuildResult<PlaceholderScalarFunctionTaskExpression>
PlaceholderScalarFunctionTaskExpression::random(rng::Unstructured& u) {
  return record::random_from_table<PlaceholderScalarFunctionTaskExpression>(u);
}
rng::BuildResult<PlaceholderVectorFunctionTaskExpression>
PlaceholderVectorFunctionTaskExpression::random(rng::Unstructured& u) {
  return record::random_from_table<PlaceholderVectorFunctionTaskExpression>(u);
}
rng::BuildResult<TaskExpression> TaskExpression::random(rng::Unstructured& u) {
  return record::random_from_table<TaskExpression>(u);
}

}  // namespace functions::task

namespace functions::function {

rng::BuildResult<RemoteFunction::Scalar> RemoteFunction::Scalar::random(rng::Unstructured& u) {
  return record::random_from_table<Scalar>(u);
}
rng::BuildResult<RemoteFunction::Vector> RemoteFunction::Vector::random(rng::Unstructured& u) {
  return record::random_from_table<Vector>(u);
}
rng::BuildResult<RemoteFunction> RemoteFunction::random(rng::Unstructured& u) {
  return record::random_from_table<RemoteFunction>(u);
}

}  // namespace functions::function
