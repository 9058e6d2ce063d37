/*
 * Fills the span with repeated getrandom calls because one call may return fewer bytes than asked;
 * an EINTR interruption is retried and any other error is a fault.
 */
#include "lib/rand/entropy.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "lib/base/fault.hpp"

namespace rng {

void os_random_bytes(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      QUORUM_FAULT(std::string("the operating system's random source failed: ") +
                   std::strerror(errno));
    }
    done += static_cast<size_t>(n);
  }
}

}  // namespace rng
