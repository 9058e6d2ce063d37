#include "src/error/response_error.hpp"

#include <utility>

#include "lib/record/random.hpp"
#include "src/random_values.hpp"

namespace error::response_error {

rng::BuildResult<ResponseError> ResponseError::random(rng::Unstructured& u) {
  return record::random_from_table<ResponseError>(u);
}

}  // namespace error::response_error

template struct record::Traits<error::response_error::ResponseError>;
