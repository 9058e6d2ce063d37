"""JMESPath literals: numbers beyond the float range, and literals nested to
the depth limit on small thread stacks."""
import json
import resource
import subprocess
import sys
import textwrap

import pytest

import quorum_core_testing as testing

OUT_OF_RANGE = "Invalid JSON literal: number out of range"


@pytest.mark.parametrize("expression", [
    "`1e400`",
    "`-1e400`",
    "`1e400` > `1`",
    "to_string(`[1e309]`)",
    "`{\"a\": 1e400}`.a",
])
def test_a_literal_beyond_the_float_range_is_refused(expression):
    with pytest.raises(ValueError, match=OUT_OF_RANGE):
        testing.jmespath_search(expression, {})


@pytest.mark.parametrize("expression,expected", [
    # No number of the engine: to_number gives null, as for any other text
    # that is no number.
    ("to_number('1e400')", None),
    ("to_number('1e400') > `1`", None),
    ("[to_number('-1e400')]", [None]),
    # The edges that floats hold stay numbers.
    ("to_number('1.7976931348623157e308') > `1`", True),
    ("`1e-400`", 0.0),
    ("to_string(`1e-400`)", "0.0"),
])
def test_numbers_beyond_the_float_range_read_as_no_number(expression, expected):
    assert testing.jmespath_search(expression, {}) == expected


# Run in the child: the literal depth comes as the first argument, the
# thread stack (0: the main thread) as the second, the parent's import path
# as the third; prints each call's outcome.
CHILD = textwrap.dedent("""
    import json, sys, threading
    sys.path[:0] = json.loads(sys.argv[3])
    import quorum_core, quorum_core_testing
    depth, stack = int(sys.argv[1]), int(sys.argv[2])
    literal = "`" + "[" * depth + "]" * depth + "`"
    task = {"type": "scalar.function", "remote": "mock", "name": "f",
            "input": {"$jmespath": "length(" + literal + ")"},
            "output": {"$jmespath": "output"}}
    calls = [lambda: quorum_core_testing.jmespath_search("length(" + literal + ")", {})]
    # A task's definition is read before its literal, by readers that need
    # more than 32 KiB of stack in a sanitized build.
    if not stack or stack >= 256 << 10:
        calls.append(lambda: quorum_core.compile_function_tasks(
            {"type": "scalar.function", "tasks": [task]}, {})[0]["input"])
    out = []
    def run():
        for call in calls:
            try:
                out.append(["ok", call()])
            except ValueError as e:
                out.append(["error", str(e)])
    if stack:
        threading.stack_size(stack)
        thread = threading.Thread(target=run)
        thread.start()
        thread.join()
    else:
        run()
    print(json.dumps(out))
""")


def cap_child():
    resource.setrlimit(resource.RLIMIT_CPU, (60, 60))


@pytest.mark.parametrize("stack", [32 << 10, 256 << 10, 1 << 20, 0])
def test_a_deep_literal_ends_cleanly_on_any_stack(stack):
    done = subprocess.run([sys.executable, "-c", CHILD, "256", str(stack), json.dumps(sys.path)],
                          capture_output=True, text=True, timeout=300, preexec_fn=cap_child)
    assert done.returncode == 0, done.stderr[-2000:]
    for kind, result in json.loads(done.stdout):
        # The read stops at the thread's stack floor when the stack cannot
        # hold the literal; a stack of 1 MiB or more always holds it.
        if kind == "error":
            assert stack and stack < 1 << 20, result
            assert "Invalid JSON literal: literal nested too deeply" in result, result
        else:
            assert result == 1
