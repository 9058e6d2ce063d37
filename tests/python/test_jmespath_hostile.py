"""Hostile JMESPath: deep nesting on a small thread stack, work no step
counted, appends that grew quadratically, and huge expressions. Each row
states the limit it ends at, the CPU time it must stay within as a backstop
(generous, and scaled for the sanitizer build) and the extra peak memory."""
import resource
import threading

import pytest

import quorum_core
import quorum_core_testing as testing

MOD = "length(map(&mod(`1.7976931348623157e308`, `5e-324`), input))"


def fn(expression):
    task = {"type": "scalar.function", "remote": "mock", "name": "f",
            "input": {"$jmespath": expression}, "output": {"$jmespath": "output"}}
    return {"type": "scalar.function", "tasks": [task]}


def peak_mb():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024


def on_small_stack(work):
    # A thread with a 1 MiB stack: every recursion of the engine must stay
    # within its depth guard there, or end cleanly.
    outcome = []
    old = threading.stack_size(1 << 20)
    try:
        thread = threading.Thread(target=lambda: outcome.append(run(work)))
        thread.start()
        thread.join()
    finally:
        threading.stack_size(old)
    return outcome[0]


def run(work):
    try:
        return ("ok", work())
    except ValueError as e:
        return ("error", str(e))


def nested(depth, open_, close, inner="1"):
    return open_ * depth + inner + close * depth


DEEP = [
    # The parser, literals, the interpreter and the printers at their limits.
    (lambda: testing.jmespath_search(nested(300, "(", ")", "a"), {}), "nested too deeply"),
    (lambda: testing.jmespath_search(nested(120, "[", "]", "a"), {}), None),
    (lambda: testing.jmespath_search("`" + nested(255, "[", "]") + "`", {}), None),
    (lambda: testing.jmespath_search("`" + nested(300, "[", "]") + "`", {}), "nested too deeply"),
    (lambda: testing.jmespath_search("!" * 100000 + "a", {}), "nested too deeply"),
    (lambda: testing.jmespath_search("a" + ".a" * 100000, {}), "nested too deeply"),
    (lambda: testing.jmespath_search("a" + "|a" * 100000, {}), "nested too deeply"),
    (lambda: testing.jmespath_search("a" + "[0]" * 100000, {}), "nested too deeply"),
    (lambda: testing.jmespath_search("a" + "[*]" * 100000, {}), "nested too deeply"),
    (lambda: testing.jmespath_search("foo(" * 1000 + ")" * 1000, {}), "nested too deeply"),
    # Values up to 1024 levels: built, compared, sorted, printed, converted.
    (lambda: testing.jmespath_search(
        "[to_string(@), @ == @, sort_by([@, @], &to_string(@)), length(to_string(@))]",
        nest_list(100)), None),
]


def nest_list(depth):
    v = 1
    for _ in range(depth):
        v = [v]
    return v


@pytest.mark.parametrize("index", range(len(DEEP)))
def test_deep_nesting_ends_cleanly_on_a_small_stack(index, cpu_within):
    work, message = DEEP[index]
    with cpu_within(2.0):
        kind, result = on_small_stack(work)
    if message is None:
        assert kind == "ok", result[:200]
    else:
        assert kind == "error" and message in result, result[:200]


@pytest.mark.parametrize("stages,message", [(7, None), (8, "Value nested too deeply")])
def test_values_built_to_the_depth_limit_on_a_small_stack(stages, message):
    # The input near the read bound, wrapped by pipes of 120 levels each up
    # to about 960 levels, then printed, compared, sorted and converted back.
    wrap = "[" * 120 + "@" + "]" * 120
    use = "[to_string(@), @ == @, sort_by([@, @], &to_string(@)), @] | length(@)"
    expression = " | ".join([wrap] * stages + [use])
    kind, result = on_small_stack(lambda: testing.jmespath_search(expression, nest_list(120)))
    if message is None:
        assert (kind, result) == ("ok", 4)
    else:
        assert kind == "error" and message in result, result[:200]


# Each row: the call, the message it ends with (None: a result), and the CPU
# time (s) and extra peak memory (MB) it must stay within.
ROWS = [
    # Work no step counted: a remainder of extremes takes a microsecond.
    ("mod of extremes", lambda: quorum_core.compile_function_tasks(
        fn("[" + ", ".join([MOD] * 5) + "]"), [1.5] * 1_000_000),
     "limit exceeded", 2.0, 400),
    # Appends that grew quadratically.
    ("to_string of a long list", lambda: testing.jmespath_search(
        "length(to_string(@))", list(range(400_000))), None, 1.0, 200),
    ("to_string of a wide object", lambda: testing.jmespath_search(
        "length(to_string(@))", {str(i): i for i in range(400_000)}), None, 2.0, 400),
    # A huge literal is refused as it passes the value bounds.
    ("a 20 MB literal", lambda: quorum_core.compile_function_tasks(
        fn("`[" + "1," * 10_000_000 + "1]`"), {}), "Expression too large", 2.0, 300),
    ("a long expression", lambda: testing.jmespath_search(
        "a" + "[0]" * 3_000_000, {}), "Expression too large", 2.0, 300),
]


@pytest.mark.parametrize("row", ROWS, ids=[r[0] for r in ROWS])
def test_hostile_rows_end_within_time_and_memory(row, cpu_within):
    _, call, message, seconds, megabytes = row
    before = peak_mb()
    with cpu_within(seconds):
        kind, result = run(call)
    if message is None:
        assert kind == "ok"
    else:
        assert kind == "error" and message in result, result[:200]
    assert peak_mb() - before < megabytes


@pytest.mark.parametrize("deepest_first", [True, False])
def test_nested_parts_of_a_large_input_are_measured_once(deepest_first, cpu_within):
    # Searches read the input in place and measure a part when a value they
    # build holds it: copying each object of a chain above a million and a
    # half values walks those values about once, not once an object.
    value = {"big": [1] * 1_500_000, "a": {}}
    for _ in range(100):
        value = {"a": value}
    paths = ["input" + ".a" * k for k in range(101)]
    if deepest_first:
        paths.reverse()
    with cpu_within(3.0):
        kind, result = run(lambda: quorum_core.compile_function_tasks(fn("[" + ", ".join(paths) + "]"), value))
    assert kind == "error" and "Value too large" in result, result[:200]
