/*
 * Builds a Fault from a message and the caller's source location, and throws it; fault never
 * returns.
 */
#include "lib/base/fault.hpp"

#include <utility>

namespace base {

Fault::Fault(std::string message, std::source_location where)
    : std::runtime_error(std::move(message)), where_(where) {}

void fault(std::string message, std::source_location where) {
  throw Fault(std::move(message), where);
}

}  // namespace base
