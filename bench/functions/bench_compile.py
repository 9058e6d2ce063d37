"""Time per call of compile_function_tasks on the case of compile_case.py,
and the share of reading the two arguments (validate_function_input on the
same remote function reads both and checks a schema of no properties); and
on the selective cases of selective_case.py, side by side with reading their
arguments.

Usage: PYTHONPATH=<build>/python_module python3 bench/functions/bench_compile.py
"""
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import timeit

import quorum_core

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import selective_case  # noqa: E402
from compile_case import make_function, make_input  # noqa: E402
from harness import Case, at_most, under  # noqa: E402


def per_call(fn, number):
    best = min(timeit.repeat(fn, number=number, repeat=7))
    return best / number * 1e6


def library_shares(function, inp):
    """Where one compilation's time goes inside the library, as compile_bench
    (built beside the module, in <build>/bench/functions) measures it:
    (label, seconds) rows, none when it is not built."""
    build = pathlib.Path(quorum_core.__file__).resolve().parents[1]
    exe = build / "bench" / "functions" / "compile_bench"
    if not exe.exists():
        return []
    with tempfile.NamedTemporaryFile("w", suffix=".json") as case:
        json.dump({"function": function, "input": inp}, case)
        case.flush()
        out = subprocess.run([str(exe), case.name], capture_output=True, text=True,
                             timeout=300).stdout
    rows = []
    for line in out.splitlines():
        m = re.match(r"(\s*)(.*?)\s+([\d.]+) us", line)
        if m:
            rows.append(("in the library: " + m.group(1) + m.group(2), float(m.group(3)) / 1e6))
    return rows


def bench_cases(opts):
    function, inp = make_function(), make_input()
    number = 20 if opts.quick else 200

    def shares(total):
        read = per_call(lambda: quorum_core.validate_function_input(function, inp), number) / 1e6
        library = library_shares(function, inp)
        rows = [("reading both arguments", read)] + library
        compiling = [seconds for label, seconds in library if label.endswith(": compile_tasks")]
        if compiling:
            rows.append(("writing to Python (the rest of the call)",
                         max(0.0, total - read - compiling[0])))
        return rows

    yield Case("compile_function_tasks: 20 tasks, 10 KB input",
               lambda: quorum_core.compile_function_tasks(function, inp), None, under(200e-6),
               shares=shares)
    yield from selective_cases(opts)


def selective_cases(opts):
    """Tasks that read a small part of a large input, against reading the same
    arguments (validate_function_input): what the compilation adds to the
    read. Five tasks on 1 MB may add half a read; one key searched in 10 MB
    no more than a read."""
    size = (1 << 20) // (8 if opts.quick else 1)
    rows = [("5 selective tasks, %s input" % ("128 KB" if opts.quick else "1 MB"),
             selective_case.five_tasks(), size, 1.5),
            ("1 key searched, %s input" % ("1.25 MB" if opts.quick else "10 MB"),
             selective_case.one_key(), 10 * size, 2.0)]
    for label, function, input_bytes, ratio in rows:
        inp = selective_case.make_input(input_bytes)
        yield Case("compile_function_tasks: " + label,
                   lambda f=function, i=inp: quorum_core.compile_function_tasks(f, i),
                   lambda f=function, i=inp: quorum_core.validate_function_input(f, i),
                   at_most(ratio),
                   notes=["peer: validate_function_input, reading the same arguments"])


def main():
    function, inp = make_function(), make_input()
    result = quorum_core.compile_function_tasks(function, inp)
    assert len(result) == 20 and len(result[-1]) == 50
    total = per_call(lambda: quorum_core.compile_function_tasks(function, inp), 200)
    read = per_call(lambda: quorum_core.validate_function_input(function, inp), 200)
    print(f"compile_function_tasks: {total:8.1f} us per call")
    print(f"reading both arguments: {read:8.1f} us ({100 * read / total:4.1f}%)")


if __name__ == "__main__":
    main()
