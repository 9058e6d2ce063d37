// Random task expressions and remote functions, drawn from their tables.
#include "lib/record/random.hpp"
#include "src/functions/function.hpp"
#include "src/functions/task.hpp"

namespace functions::task {}  // namespace functions::task

namespace functions::function {

rng::BuildResult<RemoteFunction::Scalar> RemoteFunction::Scalar::random(rng::Unstructured& u) {
  return record::random_from_table<Scalar>(u);
}
rng::BuildResult<RemoteFunction::Vector> RemoteFunction::Vector::random(rng::Unstructured& u) {
  return record::random_from_table<Vector>(u);
}

}  // namespace functions::function
