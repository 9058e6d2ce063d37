#include "src/error/response_error.hpp"

#include <utility>

#include "src/random_values.hpp"

namespace error::response_error {

rng::BuildResult<ResponseError> ResponseError::random(rng::Unstructured& u) {
  return rng::with_recursion_guard<ResponseError>(u, [&]() -> rng::BuildResult<ResponseError> {
    ResponseError out;
    out.code = u.u16();
    auto message = random_values::random_json_value(u);
    if (!message.ok()) return base::err(message.error());
    out.message = std::move(message).value();
    return out;
  });
}

}  // namespace error::response_error
