#include "src/error/response_error.hpp"

#include <utility>

#include "lib/record/random.hpp"
#include "src/random_values.hpp"

namespace error::response_error {}  // namespace error::response_error
