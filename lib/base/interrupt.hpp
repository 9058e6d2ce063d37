// Interrupts: long work asks, now and then, whether its call must end early.
//
// The program that embeds the library decides what an interrupt is (the
// Python module: a pending signal such as Ctrl-C) and installs a poll for
// it. Work that can run long (evaluation steps, reading and writing large
// values, bulk charges to a call budget) calls poll() every few
// milliseconds of work, at a count it keeps itself, and ends as an ordinary
// failure when it returns true; the embedder then reports the interrupt in
// place of whatever failure the work ended with.
// Invariants:
//  1. Once poll() has returned true on a thread, it returns true there
//     without asking the installed poll again, until take() clears it.
//  2. Without an installed poll, poll() is false.
#pragma once

#include <cstdint>

namespace base::interrupt {

// About a millisecond of work in the units of a call budget (CallBudget,
// WorkMeter): work that counts units polls at least this often.
inline constexpr uint64_t kPollUnits = uint64_t{1} << 20;

// True when the work must end. Called rarely, so it may be slow.
using Poll = bool (*)();

// Installs the poll for the process. Requires: no work is running.
void install(Poll poll);

// Whether the calling thread's work must end (asks the installed poll).
bool poll();

// Marks an interrupt pending on the calling thread, found without the
// installed poll.
void note();

// Whether an interrupt is pending on the calling thread, without asking.
bool pending();

// Whether an interrupt was pending on the calling thread; clears it.
bool take();

}  // namespace base::interrupt
