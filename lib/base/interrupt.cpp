#include "lib/base/interrupt.hpp"

namespace base::interrupt {

namespace {
Poll g_poll = nullptr;
// A plain flag: the module's thread-local block exists before any work runs
// (python_module/fault_guard.hpp), so reading it allocates nothing.
thread_local bool t_pending = false;
}  // namespace

void install(Poll p) { g_poll = p; }

bool poll() {
  if (!t_pending && g_poll != nullptr && g_poll()) t_pending = true;
  return t_pending;
}

void note() { t_pending = true; }

bool pending() { return t_pending; }

bool take() {
  const bool was = t_pending;
  t_pending = false;
  return was;
}

}  // namespace base::interrupt
