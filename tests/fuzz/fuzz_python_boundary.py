"""Fuzzes the Python boundary: all fifty functions of quorum_core, and the
entries of quorum_core_testing that read Python values.

Each round draws one function and its arguments: hostile values (deep,
shared, cyclic, huge, lying, raising and mutating objects, objects that call
back into the module), valid arguments with one to three places changed
(from the module's own generators and the pytest fixtures), a mix, or, for
the merges, valid chunks whose index-matched lists are grown to up to
100,000 entries. A call
must return or raise ValueError, TypeError, OverflowError, MemoryError or
RecursionError, or let a user's exception come back unchanged; a
KeyboardInterrupt (any non-Exception) raised by user code must come back
unchanged. Anything else is a finding. Every call is timed; the slowest are
listed at the end, and a call over one second of CPU fails the run. The
process reaching 1 GiB of resident memory is a finding.

Seeded rounds (no coverage feedback, deterministic per seed; the long run):

  PYTHONPATH=build/dev/python_module:build/dev/testing_module nice -n 10 \\
  python3 tests/fuzz/fuzz_python_boundary.py --run SECONDS [--seed N] [--watchdog S]

A round still running after S seconds (default 60) ends the run with every
thread's stack; the seed of the round is in fuzz-status-PID.

  ... --replay SEED   runs one round and names what it calls

Replays are exact with the same PYTHONHASHSEED (sets and their order).
Under ASan + UBSan (a -DQUORUM_SANITIZE=ON build):

  LD_PRELOAD=$(gcc -print-file-name=libasan.so):$(gcc -print-file-name=libubsan.so) \\
  ASAN_OPTIONS=detect_leaks=0 PYTHONPATH=... python3 tests/fuzz/fuzz_python_boundary.py --run 300 --watchdog 600

Coverage-guided over this file's own branches, with atheris installed:

  PYTHONPATH=... python3 tests/fuzz/fuzz_python_boundary.py -max_total_time=600 -timeout=20

A short, fixed set of rounds runs in the pytest suite
(tests/python/test_boundary_fuzz.py).
"""
import faulthandler
import heapq
import os
import resource
import sys
import time
from collections import Counter, defaultdict

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import hostile_values as hv  # noqa: E402
import boundary_calls as bc  # noqa: E402
import quorum_core_testing as testing  # noqa: E402

# CPU seconds one call may take.
SLOW = 1.0
# Resident bytes the fuzzing process may reach; the address sanitizer keeps
# freed memory in quarantine and its shadow beside it.
MAX_RSS = (1 << 30) * (4 if "libasan" in os.environ.get("LD_PRELOAD", "") else 1)

# Entries of the test-only module that read Python values, with their
# argument counts.
TESTING_ENTRIES = [
    ("compact_json", 1), ("read_sample", 1), ("validate_input", 2),
    ("compile_input_expression", 2), ("jmespath_search", 2), ("starlark_eval", 2),
    ("task_output_special", 2), ("read_expression", 2), ("content_id", 1),
    ("read_assistant_message", 1), ("read_response_error", 1), ("remote_path_key", 1),
    ("weights_and_invert", 1), ("read_decimal_vec_vec", 1),
]


def peak_rss():
    """The process's peak resident bytes so far."""
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024


class Fuzzer:
    def __init__(self):
        self.valid = bc.valid_calls()
        self.reenter = bc.reentering_functions()
        self.calls = Counter()
        self.outcomes = defaultdict(Counter)
        self.slowest = []  # heap of (seconds, name, seed)
        self.findings = {}  # (name, kind) -> (seed, message)

    def arguments(self, g, name):
        """Arguments for one call of a fifty-function `name`."""
        rows = self.valid[name]
        args = list(rows[g.n(len(rows))])
        c = g.n(10)
        if c < 5:
            i = g.n(len(args))
            args[i] = g.mutate(args[i])
        elif c < 8:
            args = [g.value() for _ in args]
        else:
            args[g.n(len(args))] = g.value()
        if name.startswith("generate_") and g.n(2):
            args = [g.integer() if g.n(3) else g.scalar()]
        if name.endswith("_chunk_merged") and g.n(16) == 0:
            args = [g.long_index_matched(a) for a in rows[g.n(len(rows))]]
        return args

    def testing_arguments(self, g, name, count):
        if name in ("jmespath_search", "starlark_eval") and g.n(3):
            e = g.expression()
            text = e.get("$jmespath", e.get("$starlark"))
            return [text if isinstance(text, str) else g.string(), g.value()]
        if name == "compile_input_expression" and g.n(2):
            return [g.expression(), g.value()]
        if name == "task_output_special" and g.n(2):
            return [g.pick(hv.WORDS), g.value()]
        return [g.value() for _ in range(count)]

    def round(self, seed, verbose=False, provider=None):
        g = hv.Gen(provider or hv.RandomProvider(seed), self.reenter)
        if g.n(8) == 0:
            name, count = g.pick(TESTING_ENTRIES)
            fn = getattr(testing, name)
            try:
                args = self.testing_arguments(g, name, count)
            except BaseException:  # noqa: B902 - a hostile value that could not be built
                return
        else:
            name = g.pick(bc.NAMES)
            fn = bc.function(name)
            try:
                args = self.arguments(g, name)
            except BaseException:  # noqa: B902 - a hostile value that could not be built
                return
        if verbose:
            print("seed %d: %s with %d arguments" % (seed, name, len(args)), flush=True)
        start, cpu = time.perf_counter(), time.thread_time()
        try:
            e = bc.outcome(lambda: fn(*args))
        except bc.Finding as f:
            e = f
            key = (name, str(f)[:60])
            if key not in self.findings:
                self.findings[key] = (seed, str(f))
                print("FINDING seed %d in %s: %s" % (seed, name, f), flush=True)
        # CPU time: the machine may be shared, and the limit is on the work.
        elapsed = time.thread_time() - cpu
        wall = time.perf_counter() - start
        self.calls[name] += 1
        self.outcomes[name][type(e).__name__ if e is not None else "returned"] += 1
        rss = peak_rss()
        if rss > MAX_RSS and "rss" not in self.findings:
            self.findings["rss"] = (seed, "the process reached %d MiB" % (rss >> 20))
            print("FINDING seed %d in %s: the process reached %d MiB resident" % (
                seed, name, rss >> 20), flush=True)
        item = (elapsed, name, seed, wall)
        if len(self.slowest) < 20:
            heapq.heappush(self.slowest, item)
        else:
            heapq.heappushpop(self.slowest, item)
        if verbose:
            print("  -> %s in %.3f s CPU, %.3f s wall: %r" % (
                type(e).__name__ if e else "returned", elapsed, wall, str(e)[:300] if e else None))

    def run(self, seeds, deadline=None, status=None, watchdog=60):
        done = 0
        for seed in seeds:
            if deadline is not None and time.time() > deadline:
                break
            if status is not None:
                os.pwrite(status, b"%20d\n" % seed, 0)
                # A call that hangs ends the run with every thread's stack;
                # the status file holds the seed of the round.
                faulthandler.dump_traceback_later(watchdog, exit=True)
            self.round(seed)
            done += 1
        return done

    def slow_calls(self):
        return sorted((s for s in self.slowest if s[0] > SLOW), reverse=True)

    def report(self):
        total = sum(self.calls.values())
        print("calls: %d over %d functions" % (total, len(self.calls)))
        for name in sorted(self.calls):
            outs = ", ".join("%s %d" % kv for kv in self.outcomes[name].most_common())
            print("  %-48s %7d  (%s)" % (name, self.calls[name], outs))
        print("slowest calls (CPU seconds, function, seed, wall seconds):")
        for s in sorted(self.slowest, reverse=True)[:10]:
            print("  %.3f  %s  %d  %.3f" % s)
        print("findings: %d" % len(self.findings))
        print("peak resident size: %d MiB" % (peak_rss() >> 20))
        for key, (seed, message) in sorted(self.findings.items(), key=str):
            print("  seed %d %s: %s" % (seed, key if key == "rss" else key[0], message))


def main():
    hv.set_recursion_limit()
    argv = sys.argv[1:]
    if argv and argv[0] == "--replay":
        Fuzzer().round(int(argv[1]), verbose=True)
        return 0
    if argv and argv[0] == "--run":
        seconds = float(argv[1])
        base = int(argv[argv.index("--seed") + 1]) if "--seed" in argv else int(time.time())
        watchdog = float(argv[argv.index("--watchdog") + 1]) if "--watchdog" in argv else 60
        fuzzer = Fuzzer()
        status_path = "fuzz-status-%d" % os.getpid()
        status = os.open(status_path, os.O_CREAT | os.O_WRONLY, 0o644)
        start = time.time()
        deadline = start + seconds
        seed = base
        while time.time() < deadline:
            seed += fuzzer.run(range(seed, seed + 1000), deadline, status, watchdog)
            print("%d rounds in %.0f s (seeds %d..%d)" % (seed - base, time.time() - start, base, seed - 1),
                  flush=True)
        faulthandler.cancel_dump_traceback_later()
        os.close(status)
        os.unlink(status_path)
        fuzzer.report()
        return 1 if fuzzer.findings or fuzzer.slow_calls() else 0
    return coverage_guided()


def coverage_guided():
    import atheris

    fuzzer = Fuzzer()

    def one(data):
        fuzzer.round(0, provider=atheris.FuzzedDataProvider(data))
        if fuzzer.findings:
            fuzzer.report()
            raise SystemExit(1)

    atheris.instrument_all()
    atheris.Setup(sys.argv, one)
    atheris.Fuzz()


if __name__ == "__main__":
    sys.exit(main())
