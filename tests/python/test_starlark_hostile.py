"""Hostile Starlark programs end cleanly, within their limits and within
bounded memory.

Each row once crashed the process, held a call for seconds or grew its memory
far past the heap bound. A row runs in a child process on a thread with a
1 MiB stack, so that a crash fails the row instead of the suite, and so that
its peak memory is the child's own. The limit a row ends at (its message),
and for evaluations the work units the call spent, prove its bound; the
call's CPU time is a backstop against work no limit counts.
"""
import json
import subprocess
import sys
import textwrap

import pytest

import quorum_core_testing
from conftest import check_cpu_time

F_MAX = "1.7976931348623157e308"
SANITIZED = quorum_core_testing.sanitized()

# Run in the child: the program comes as the first argument, the entry point
# as the second, the parent's import path as the third; prints the outcome,
# the call's CPU time, the work units it spent and its budget's limit, and
# the peak RSS.
CHILD = textwrap.dedent("""
    import json, sys, threading, time
    sys.path[:0] = json.loads(sys.argv[3])
    import quorum_core_testing
    program = eval(sys.argv[1])
    def fn(p):
        return {"type": "scalar.function", "tasks": [{
            "type": "scalar.function", "remote": "mock", "name": "f",
            "input": {"$starlark": p}, "output": {"$jmespath": "output"}}]}
    out = {}
    def run():
        start = time.thread_time()
        try:
            if sys.argv[2] == "compile":
                quorum_core_testing.run_function("compile_function_tasks", (fn(program), {}))
            else:
                quorum_core_testing.starlark_eval(program)
            out["error"] = None
        except ValueError as e:
            out["error"] = str(e)
        out["cpu"] = time.thread_time() - start
        out["units"], out["limit"] = quorum_core_testing.call_units()
    threading.stack_size(1 << 20)
    thread = threading.Thread(target=run)
    thread.start()
    thread.join()
    # The peak of this process only: getrusage() would count the parent's
    # peak from before the exec.
    with open("/proc/self/status") as status:
        hwm = next(line for line in status if line.startswith("VmHWM:"))
    out["peak_mb"] = int(hwm.split()[1]) / 1024
    print(json.dumps(out))
""")


def run_child(program_expr, entry="eval"):
    """Runs the program that the Python expression `program_expr` builds."""
    done = subprocess.run([sys.executable, "-c", CHILD, program_expr, entry, json.dumps(sys.path)],
                          capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr[-2000:]
    return json.loads(done.stdout)


def check(row):
    program, entry, message, seconds, peak_mb = row
    out = run_child(program, entry)
    if message is None:
        assert out["error"] is None
    else:
        assert out["error"] is not None and message in out["error"], out["error"]
    assert out["units"] <= out["limit"], out
    check_cpu_time(out["cpu"], seconds)
    # The sanitizers' shadow memory and quarantine hold a few times more.
    assert out["peak_mb"] < peak_mb * (3 if SANITIZED else 1), out


NESTING = "nesting limit exceeded"
STEPS = "step limit exceeded"
MEMORY = "memory limit exceeded"

# Recursion once per comprehension clause or elif branch.
RECURSION = [
    ('"[1 " + "for a in [1] " * 45000 + "]"', "compile", NESTING, 1.0, 300),
    ('"[1 " + "for a in [1] " * 45000 + "]"', "eval", NESTING, 1.0, 300),
    ('"{1: 1 " + "for a in [1] " * 45000 + "}"', "eval", NESTING, 1.0, 300),
    ('"[1 " + "for a in [1] if a " * 30000 + "]"', "eval", NESTING, 1.0, 300),
    ('"[1 " + "for a in [1] " * 6000 + "]"', "eval", NESTING, 1.0, 300),
    # A long elif chain is valid: it runs, at no native depth per branch.
    ('"x = 0\\nif x == 1:\\n  pass\\n" + "elif x == 1:\\n  pass\\n" * 45000 + "else:\\n  x = 2\\nx"',
     "eval", None, 1.0, 300),
    ('"if False:\\n  pass\\n" + "elif False:\\n  pass\\n" * 45000 + "1"', "compile", None, 1.0,
     300),
]

# Work that went uncharged: each loop now ends at the step limit.
WORK = [
    ('"for i in range(200000):\\n  \'%%f\' %% %s"' % F_MAX, "eval", STEPS, 3.0, 300),
    ('"d = {i: i for i in range(100000)}\\nfor i in range(1000):\\n  d.update(d)"',
     "eval", STEPS, 3.0, 300),
    ('"d = {i: i for i in range(100000)}\\nfor i in range(1000):\\n  d |= d"', "eval", STEPS, 3.0,
     300),
    ('"l = [(i, i) for i in range(100000)]\\nd = {}\\nfor i in range(1000):\\n  d.update(l)"',
     "eval", STEPS, 3.0, 300),
    ('"for i in range(2800000):\\n  1e308 % 3e-308"', "eval", STEPS, 3.0, 300),
    ('"l = list(range(1000000))\\nfor i in range(100):\\n  min(l)"', "eval", STEPS, 3.0, 300),
    ('"l = list(range(1000000))\\nfor i in range(100):\\n  max(l)"', "eval", STEPS, 3.0, 300),
    ('"l = list(range(100000))\\nfor i in range(1000):\\n  str(l)"', "eval", STEPS, 3.0, 300),
]

# Parsing and resolving that grew with the square of a list's length.
QUADRATIC = [
    ('"if False:\\n  f(" + ",".join(["a%d=1" % i for i in range(80000)]) + ")"', "eval",
     "Variable `f` not found", 3.0, 300),
    ('"if False:\\n  f(" + ",".join(["a%d=1" % i for i in range(200000)]) + ")"', "eval",
     "Variable `f` not found", 3.0, 400),
    ('"f(" + ",".join(["a%d=1" % i for i in range(40000)]) + ",)("', "compile", "parse error",
     1.0, 300),
    ('"def f(" + ",".join(["a%d" % i for i in range(80000)]) + "):\\n  pass"', "eval", None, 3.0,
     300),
    ('"def g():\\n" + "".join("  a%d = 1\\n" % i for i in range(100000)) + '
     '"  return len((lambda: [" + ",".join("a%d" % i for i in range(100000)) + "])())\\ng()"',
     "eval", None, 3.0, 400),
]

# Memory held beside the heap: temporaries and the program text.
MEMORY_ROWS = [
    ('"s = \' \' * 60000000\\ns.split(\' \')"', "eval", MEMORY, 3.0, 400),
    ('"s = \' \' * 30000000\\ns.split()"', "eval", None, 3.0, 400),
    ('"\\"" + "a" * 250000000 + "\\""', "eval", "program size limit exceeded", 3.0, 1200),
    # The longest literal that fits the heap is valid work.
    ('"\\"" + "a" * 60000000 + "\\""', "compile", None, 3.0, 1000),
]


@pytest.mark.parametrize("row", RECURSION)
def test_recursion_holds_on_a_small_stack(row):
    check(row)


@pytest.mark.parametrize("row", WORK)
def test_bulk_work_is_charged(row):
    check(row)


@pytest.mark.parametrize("row", QUADRATIC)
def test_parsing_is_linear(row):
    check(row)


@pytest.mark.parametrize("row", MEMORY_ROWS)
def test_memory_stays_near_the_bounds(row):
    check(row)
