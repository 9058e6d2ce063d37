// Program faults: broken internal invariants.
//
// A Fault is the one exception type the project throws. It is never used for
// ordinary failures (those are Result values); it is caught only by the fault
// guard at the Python boundary, which reports it on stderr and raises the
// module's dedicated BaseException subclass.
#pragma once

#include <source_location>
#include <stdexcept>
#include <string>

namespace base {

class Fault : public std::runtime_error {
 public:
  Fault(std::string message, std::source_location where);
  const std::source_location& where() const { return where_; }

 private:
  std::source_location where_;
};

// Throws a Fault carrying `message` and the caller's source location.
[[noreturn]] void fault(std::string message,
                        std::source_location where = std::source_location::current());

}  // namespace base

#define QUORUM_FAULT(message) ::base::fault(message)
