"""Starlark evaluation side by side with starlark-rust (the starlark-pyo3 package).

Each case runs a whole evaluation from Python: parse, globals, evaluation and
the result back as Python objects, best of several rounds. Prints case, ours,
peer, ratio (ours / peer), the goal for that ratio and whether it is met.

    PYTHONPATH=<build>/python_module:<build>/testing_module \
        python3 bench/starlark/bench_starlark.py [--rounds N]

The peer (never a dependency of the module): starlark-pyo3.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import Case, at_most, missing, optional_import  # noqa: E402

import quorum_core_testing  # noqa: E402

peer = optional_import("starlark")

ARITHMETIC = """
def f(n):
    t = 0
    for i in range(n):
        t = t + i * 3 % 7 - (i // 5)
    return t
f(2000)
"""

RECURSION = """
def depth(n):
    if n == 0:
        return 0
    return 1 + depth(n - 1)
[depth(48) for _ in range(40)][0]
"""

LOOP = """
def run():
    out = []
    for i in range(10000):
        if i % 3 == 0:
            out.append(i)
    return len(out)
run()
"""

NESTED_LOOPS = """
def f(n):
    t = 0
    for i in range(n):
        for j in range(n):
            if (i + j) % 3 == 0:
                t += i * j
    return t
f(120)
"""

COMPREHENSIONS = """
rows = [[x * y for y in range(40) if y % 3 != 0] for x in range(120)]
len([n for r in rows for n in r if n % 2 == 0]) + len({n: r for r in rows for n in r[:3]})
"""

FIB = """
def fib(n):
    a, b = 0, 1
    for _ in range(n):
        a, b = b, (a + b) % 1000000007
    return a
[fib(300) for _ in range(20)][0]
"""

DICTS = """
def run():
    keys = ["k%d" % i for i in range(400)]
    d = {}
    for r in range(6):
        for k in keys:
            d[k] = d.get(k, 0) + r
    hits = 0
    for k in keys:
        if k in d and d[k] > 3:
            hits += 1
    ints = {i: i * i for i in range(1000)}
    return hits + len(d) + ints[999] + len([k for k in ints if k % 7 == 0])
run()
"""

STRINGS = """
def run():
    parts = []
    for i in range(800):
        parts.append("%s-%d:%s" % ("row", i, "ok"))
    s = ""
    for p in parts[:200]:
        s += p
    return len(",".join(parts)) + len(s) + len("".join([str(i) for i in range(500)]))
run()
"""

SORTING = """
nums = [(i * 7919) % 1009 for i in range(3000)]
words = ["w%d" % ((i * 31) % 997) for i in range(1000)]
sorted(nums)[100] + sorted(nums, reverse=True)[5] + len(sorted(words)[0]) + sorted(words, key=len)[0].count("w")
"""

CONVERSION = """
[{"name": x["name"].upper(), "score": x["score"] * 2, "tags": x["tags"]} for x in input]
"""


def items(n):
    return [{"name": "item%d" % i, "score": i % 37, "weight": 0.25 * i, "tags": ["a", "b"]}
            for i in range(n)]


CASES = [
    # name, program, input, goal (ours / peer at most)
    ("arithmetic loop in a def", ARITHMETIC, None, 1.0),
    # starlark-rust's call stack ends just short of 50 frames: 48 plus the
    # module's own.
    ("recursion to depth 48", RECURSION, None, 1.0),
    ("10,000-iteration loop", LOOP, None, 1.0),
    ("nested loops", NESTED_LOOPS, None, 0.5),
    ("comprehensions", COMPREHENSIONS, None, 0.5),
    ("fib loop", FIB, None, 0.5),
    ("dict-heavy", DICTS, None, 1.0),
    ("string building", STRINGS, None, 1.0),
    ("sorting", SORTING, None, 1.0),
    ("conversion-heavy, 300 items", CONVERSION, items(300), 1.0 / 26),
]


def ours(program, data):
    return lambda: quorum_core_testing.starlark_eval(program, data)


def theirs(program, data):
    globals_ = peer.Globals.standard()

    def run():
        module = peer.Module()
        module["input"] = data
        return peer.eval(module, peer.parse("bench.star", program), globals_)

    return run


def best_of(rounds, fn, inner):
    best = float("inf")
    for _ in range(rounds):
        start = time.perf_counter()
        for _ in range(inner):
            fn()
        best = min(best, (time.perf_counter() - start) / inner)
    return best


def bench_cases(opts):
    no_peer = missing(**{"starlark-pyo3": peer})
    for name, program, data, goal in CASES:
        a = ours(program, data)
        b = theirs(program, data) if peer else None
        if b and a() != b():
            raise SystemExit(f"{name}: results differ: {a()!r} vs {b()!r}")
        yield Case(f"starlark: {name}", a, b, at_most(goal), no_peer)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=7)
    args = parser.parse_args()
    print(f"{'case':32} {'ours':>10} {'peer':>10} {'ratio':>7} {'goal':>6}  met")
    for name, program, data, goal in CASES:
        a, b = ours(program, data), theirs(program, data)
        if a() != b():
            raise SystemExit(f"{name}: results differ: {a()!r} vs {b()!r}")
        inner = max(1, int(0.02 / best_of(1, a, 1)))
        t_ours = best_of(args.rounds, a, inner)
        t_peer = best_of(args.rounds, b, inner)
        ratio = t_ours / t_peer
        print(f"{name:32} {t_ours * 1e6:8.1f}us {t_peer * 1e6:8.1f}us {ratio:7.2f} "
              f"{goal:6.2f}  {'yes' if ratio <= goal else 'no'}")


if __name__ == "__main__":
    main()
