"""Every benchmark case side by side with its peer, in one table.

    PYTHONPATH=<build>/python_module:<build>/testing_module \
        python3 bench/run.py [--quick] [--cpu] [-k PATTERN ...] [--rounds N]

Prints one row per case: case, ours, peer (times per run), ratio (ours /
peer), goal and whether it is met; shares of a run's parts follow their case,
indented. The cases come from the area scripts (each has a `bench_cases(opts)`
generator); `-k` keeps the cases whose name contains any PATTERN (case
insensitive). `--quick` runs smaller inputs and fewer, shorter rounds: a smoke
run, not a measurement. `--cpu` times each round by the thread's CPU time in
place of the wall clock, for a machine that other work keeps busy.

Peers (never dependencies of the module): orjson, xxhash, rjmespath,
starlark-pyo3, pydantic. A missing peer leaves its rows without a ratio.
"""

import argparse
import importlib.util
import os
import pathlib
import sys
import time

import harness

HERE = pathlib.Path(__file__).resolve().parent

# The area scripts, in the order their rows are printed.
PROVIDERS = [
    "boundary/bench_boundary.py",
    "definitions/bench_definitions.py",
    "completions/streaming_merge.py",
    "executions/streaming_merge.py",
    "streaming/random_merge.py",
    "completions/typed_record_cases.py",
    "functions/bench_compile.py",
    "functions/bench_check.py",
    "starlark/bench_starlark.py",
]


def load(relative):
    """The area script as a module of its own name (area folders are not
    packages, and bench/starlark would shadow the peer's package)."""
    path = HERE / relative
    name = "bench_" + relative.replace("/", "_").removesuffix(".py")
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    sys.modules[name] = module
    spec.loader.exec_module(module)
    return module


def parse_args(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quick", action="store_true", help="small inputs, short rounds")
    parser.add_argument("-k", dest="patterns", action="append", default=[],
                        help="run only cases whose name contains this text")
    parser.add_argument("--rounds", type=int, help="rounds per side (default 7, quick 3)")
    parser.add_argument("--cpu", action="store_true",
                        help="time the thread's CPU time, not the wall clock (for a busy machine)")
    args = parser.parse_args(argv)
    if args.rounds is None:
        args.rounds = 3 if args.quick else 7
    args.round_seconds = 0.005 if args.quick else 0.05
    return args


def selected(name, patterns):
    return not patterns or any(p.lower() in name.lower() for p in patterns)


def main(argv=None):
    args = parse_args(argv)
    if args.cpu:
        harness.clock = time.thread_time
    sys.path.insert(0, str(HERE))
    import quorum_core

    print("module: %s" % quorum_core.__file__)
    print(harness.peer_versions())
    table = harness.Table()
    for provider in PROVIDERS:
        if not (HERE / provider).exists():
            print("    (no cases: bench/%s is missing)" % provider)
            continue
        try:
            module = load(provider)
        except ImportError as e:  # a peer the script imports unguarded
            print("    (no cases from bench/%s: %s)" % (provider, e))
            continue
        for case in module.bench_cases(args):
            if selected(case.name, args.patterns):
                table.run(case, args.rounds, args.round_seconds)
    table.summary()
    return 0


if __name__ == "__main__":
    sys.exit(main())
