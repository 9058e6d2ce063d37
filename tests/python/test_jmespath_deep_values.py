"""Deep JMESPath values and expressions end with a clean error or a result on
every thread stack: the main thread's, and threads of 256 KiB and 1 MiB.

Each row runs in a child process with capped CPU time, so that a crash fails
the row instead of the suite. The child runs the call on the main thread and
on both small stacks and reports each outcome.
"""
import json
import os
import resource
import subprocess
import sys
import textwrap

import pytest

SANITIZED = "libasan" in os.environ.get("LD_PRELOAD", "")
STACKS = [0, 256 << 10, 1 << 20]  # 0: the main thread
TOO_DEEP = "nested too deeply"

# The row's call is the Python expression given as the first argument; `q` is
# quorum_core, `t` quorum_core_testing.
CHILD = textwrap.dedent("""
    import json, sys, threading
    sys.path[:0] = json.loads(sys.argv[2])
    import quorum_core as q, quorum_core_testing as t

    def task(e):
        return {"type": "scalar.function", "tasks": [{
            "type": "scalar.function", "remote": "mock", "name": "f",
            "input": {"$jmespath": e}, "output": {"$jmespath": "output"}}]}

    def vector(e):
        return {"type": "vector.function", "tasks": [], "input_split": {"$jmespath": e},
                "input_merge": {"$jmespath": e}, "output_length": {"$jmespath": "`1`"}}

    def nest(value, levels):
        for _ in range(levels):
            value = [value]
        return value

    call = eval("lambda: " + sys.argv[1])
    outcomes = []
    def run():
        try:
            call()
            outcomes.append(None)
        except ValueError as e:
            outcomes.append(str(e).splitlines()[0][:200])
    for stack in json.loads(sys.argv[3]):
        if stack == 0:
            run()
            continue
        threading.stack_size(stack)
        thread = threading.Thread(target=run)
        thread.start()
        thread.join()
    print(json.dumps(outcomes))
""")


def cap():
    resource.setrlimit(resource.RLIMIT_CPU, (60, 60))
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def outcomes(call, stacks=STACKS):
    done = subprocess.run([sys.executable, "-c", CHILD, call, json.dumps(sys.path), json.dumps(stacks)],
                          capture_output=True, text=True, timeout=300, preexec_fn=cap)
    assert done.returncode == 0, done.stderr[-2000:]
    return dict(zip(stacks, json.loads(done.stdout)))


HASH = "{a: @}"


def piped(levels, wrap="[@]", start="`1`", stage=40):
    """An expression whose result nests `levels` deep: pipes of `stage`
    nested constructions each, so that no one parse goes deep."""
    open_, close = wrap.split("@")
    stages = []
    while levels > 0:
        k = min(stage, levels)
        stages.append(open_ * k + "@" + close * k)
        levels -= k
    return " | ".join([start] + stages)


def check(call, expected):
    """`expected`: None (a result) or the text the error holds, on every
    stack; a thread's small stack may also refuse a value its depth allows
    (a 1 MiB one only in the sanitizer build, whose frames are larger)."""
    got = outcomes(call)
    short = {256 << 10, 1 << 20} if SANITIZED else {256 << 10}
    for stack, outcome in got.items():
        if expected is None:
            ok = outcome is None or (stack in short and TOO_DEEP in outcome)
        else:
            ok = outcome is not None and expected in outcome
        assert ok, (stack, outcome)


# Results deeper than a task input may be, converted on each entry point,
# including conversions that fail on the way (null is no input value).
DEEP_RESULTS = [
    f"q.compile_function_tasks(task({piped(800)!r}), {{}})",
    f"q.compile_function_tasks(task({piped(600, HASH)!r}), {{}})",
    f"q.compile_function_tasks(task({piped(800, start='`[null]`')!r}), {{}})",
    f"q.compile_function_tasks(task({piped(300, '[@, `null`]')!r}), {{}})",
    f"q.compile_function_input_split(vector({piped(800)!r}), {{}})",
    f"q.compile_function_input_split(vector({piped(600, HASH)!r}), {{}})",
    f"q.compile_function_input_merge(vector({piped(800)!r}), [{{}}])",
    f"q.compile_function_input_merge(vector({piped(600, HASH, start='`[null]`')!r}), [{{}}])",
    # Just past the depth a result is read to, whole and as one item.
    f"q.compile_function_tasks(task({piped(129, HASH)!r}), {{}})",
    f"q.compile_function_tasks(task({piped(130)!r}), {{}})",
    # Results that hold expressions, each bringing back a deeper level.
    "q.compile_function_tasks(task('input.x'), {'x': nest({'$jmespath': 'input.x'}, 20)})",
    "q.compile_function_tasks(task('input.x'), {'x': nest({'$jmespath': 'input.x'}, 5)})",
]


@pytest.mark.parametrize("call", DEEP_RESULTS)
def test_deep_results_are_refused(call):
    check(call, TOO_DEEP)


# The deepest results a task input takes: 128 levels whole, or as the one
# item of an array 129 levels deep.
@pytest.mark.parametrize("call", [
    f"q.compile_function_tasks(task({piped(128)!r}), {{}})",
    f"q.compile_function_tasks(task({piped(129)!r}), {{}})",
    f"q.compile_function_tasks(task({piped(128, HASH)!r}), {{}})",
])
def test_results_to_the_depth_limit_are_read(call):
    check(call, None)


def test_results_to_the_depth_limit_read_back():
    # What the module writes it reads again: a task input 128 deep is valid
    # input of another compilation.
    call = (f"q.compile_function_tasks(task('input'), "
            f"q.compile_function_tasks(task({piped(128)!r}), {{}})[0]['input'])")
    assert outcomes(call, [0])[0] is None


# Parses deeper than a small stack holds: nested filters, parentheses,
# negations, multiselects and calls, searched and compiled. The first three
# are within the parser's own bound, so only a small stack refuses them.
DEEP_PARSES = [
    "a[?" * 250 + "a" + "]" * 250,
    "(" * 250 + "a" + ")" * 250,
    "!" * 250 + "a",
    "{a: " * 250 + "a" + "}" * 250,
    "[" * 250 + "a" + "]" * 250,
    "abs(" * 250 + "a" + ")" * 250,
]


@pytest.mark.parametrize("expression", DEEP_PARSES)
@pytest.mark.parametrize("entry", ["t.jmespath_search({!r}, {{'a': []}})",
                                   "q.compile_function_tasks(task({!r}), {{'a': []}})"])
def test_deep_parses_are_refused(expression, entry):
    got = outcomes(entry.format(expression))
    assert TOO_DEEP in got[256 << 10]
    for outcome in got.values():
        assert outcome is None or TOO_DEEP in outcome or "one value" in outcome, outcome


# Values up to the engine's depth bound, built by pipes, then compared,
# printed, sorted, searched within and written to Python; and a literal
# nested near the parser's bound.
ENGINE_VALUES = [
    f"t.jmespath_search({piped(1000)!r}, {{}})",
    f"t.jmespath_search({piped(1000, HASH)!r}, {{}})",
    f"t.jmespath_search({piped(1000) + ' | [@ == @, contains([@], @)]'!r}, {{}})",
    f"t.jmespath_search({piped(1000) + ' | length(to_string(@))'!r}, {{}})",
    f"t.jmespath_search({piped(1000) + ' | sort_by([@, @], &to_string(@))'!r}, {{}})",
    "t.jmespath_search('`' + '[' * 249 + '1' + ']' * 249 + '`', {})",
]


@pytest.mark.parametrize("call", ENGINE_VALUES)
def test_engine_values_to_the_depth_bound_hold(call):
    check(call, None)


def test_values_past_the_depth_bound_are_refused():
    check(f"t.jmespath_search({piped(1030)!r}, {{}})", "Value nested too deeply")
