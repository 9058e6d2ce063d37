"""Leak check: calls each of the fifty functions many times on valid
arguments and on arguments it refuses, and compares memory after a warm-up
with memory at the end: resident set size, bytes held by malloc (what C++
allocates) and Python's allocated blocks (objects and references kept).

  PYTHONPATH=build/dev/python_module:build/dev/testing_module nice -n 10 \\
  python3 tests/fuzz/leak_check.py [--calls 100000] [--max-seconds S] [--kinds valid,failing] [NAME ...]

--max-seconds caps the calls of one function and kind at what S seconds of
CPU allow (measured over the warm-up); the calls made are printed.

Prints one line per function and kind, and exits non-zero when any grows
beyond the tolerances below. A small-count version runs in the pytest suite
(tests/python/test_boundary_fuzz.py).
"""
import ctypes
import gc
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import boundary_calls as bc  # noqa: E402

# Growth tolerated per function and kind, whatever the number of calls: a
# leak of one block or a few bytes per call shows well beyond these at
# 100,000 calls, and even at 2,000.
BLOCKS_SLACK = 200
MALLOC_SLACK = 256 * 1024
RSS_SLACK = 4 * 1024 * 1024


class _Mallinfo2(ctypes.Structure):
    _fields_ = [(n, ctypes.c_size_t) for n in
                ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks",
                 "fordblks", "keepcost")]


try:
    _libc = ctypes.CDLL(None)
    _libc.mallinfo2.restype = _Mallinfo2
except (OSError, AttributeError):
    _libc = None


def malloc_in_use():
    """Bytes handed out by malloc and not freed (glibc), or 0 elsewhere."""
    if _libc is None:
        return 0
    info = _libc.mallinfo2()
    return info.uordblks + info.hblkhd


def rss():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def snapshot():
    gc.collect()
    return rss(), malloc_in_use(), sys.getallocatedblocks()


def call_many(fn, rows, count, failing):
    n = len(rows)
    for i in range(count):
        args = rows[i % n]
        if failing:
            try:
                fn(*args)
            except (ValueError, TypeError, OverflowError, KeyboardInterrupt):
                pass
            else:
                raise AssertionError("%s accepted failing arguments" % fn.__name__)
        else:
            fn(*args)


def check(name, rows, calls, failing, warm_up=None, max_seconds=None):
    """(rss, malloc, blocks) growth between the warm-up and the end, the
    snapshots and the number of calls made, for `calls` calls of one
    function (fewer when they would take more than `max_seconds` of CPU)."""
    fn = bc.function(name)
    warm_up = warm_up if warm_up is not None else max(len(rows), min(calls // 10, 2000))
    cpu = time.process_time()
    call_many(fn, rows, warm_up, failing)
    per_call = (time.process_time() - cpu) / max(warm_up, 1)
    if max_seconds is not None and per_call * calls > max_seconds:
        calls = max(int(max_seconds / per_call), 100)
    before = snapshot()
    call_many(fn, rows, calls, failing)
    after = snapshot()
    growth = tuple(a - b for a, b in zip(after, before))
    return growth, before, after, calls


def leaked(growth):
    d_rss, d_malloc, d_blocks = growth
    return d_blocks > BLOCKS_SLACK or d_malloc > MALLOC_SLACK or d_rss > RSS_SLACK


def main():
    argv = sys.argv[1:]
    calls = 100000
    if "--calls" in argv:
        i = argv.index("--calls")
        calls = int(argv[i + 1])
        del argv[i:i + 2]
    max_seconds = None
    if "--max-seconds" in argv:
        i = argv.index("--max-seconds")
        max_seconds = float(argv[i + 1])
        del argv[i:i + 2]
    kinds = ("valid", "failing")
    if "--kinds" in argv:
        i = argv.index("--kinds")
        kinds = tuple(argv[i + 1].split(","))
        del argv[i:i + 2]
    valid = bc.valid_calls()
    failing = bc.failing_calls(valid)
    names = argv or bc.NAMES
    bad = 0
    print("%-48s %-7s %7s %9s %11s %11s %9s %9s %8s" % (
        "function", "kind", "calls", "seconds", "rss start", "rss end", "malloc +", "blocks +", ""), flush=True)
    for name in names:
        for kind, rows in (("valid", valid[name]), ("failing", failing[name])):
            if kind not in kinds:
                continue
            start = time.time()
            growth, before, after, made = check(name, rows, calls, kind == "failing", max_seconds=max_seconds)
            verdict = "LEAK" if leaked(growth) else "flat"
            bad += verdict == "LEAK"
            print("%-48s %-7s %7d %9.1f %8d KiB %8d KiB %9d %9d %8s" % (
                name, kind, made, time.time() - start, before[0] // 1024, after[0] // 1024, growth[1],
                growth[2], verdict), flush=True)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
