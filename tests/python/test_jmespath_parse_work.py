"""Long JMESPath parses answer a signal within a sliver of their work, and
bulk functions are charged by the values they make.

Each row runs in a child process with capped CPU time and measures CPU time
only: a parse is run whole once, then again with a profiling timer that
raises KeyboardInterrupt once half that CPU time is spent; the call must end
within a fifth of its whole time after the signal (before the lexer polled,
it ran on to the end).
"""
import json
import resource
import subprocess
import sys
import textwrap

import pytest


CHILD = textwrap.dedent("""
    import json, signal, sys, time
    sys.path[:0] = json.loads(sys.argv[2])
    import quorum_core as q, quorum_core_testing as t
    MB = 1 << 20
    text = eval(sys.argv[1])
    fn = {"type": "scalar.function", "tasks": [{
        "type": "scalar.function", "remote": "mock", "name": "f",
        "input": {"$jmespath": text}, "output": {"$jmespath": "output"}}]}
    call = {"search": lambda: t.jmespath_search(text, {}),
            "compile": lambda: q.compile_function_tasks(fn, {})}[sys.argv[3]]
    start = time.process_time()
    try:
        call()
    except ValueError:
        pass
    whole = time.process_time() - start
    def interrupt(*_):
        raise KeyboardInterrupt
    signal.signal(signal.SIGPROF, interrupt)
    start = time.process_time()
    signal.setitimer(signal.ITIMER_PROF, whole / 2)
    try:
        call()
        interrupted = False
    except KeyboardInterrupt:
        interrupted = True
    late = time.process_time() - start - whole / 2
    signal.setitimer(signal.ITIMER_PROF, 0)
    print(json.dumps({"whole": whole, "late": late, "interrupted": interrupted}))
""")


def cap():
    resource.setrlimit(resource.RLIMIT_CPU, (120, 120))
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def run_child(source, *args):
    done = subprocess.run([sys.executable, "-c", source, *args], capture_output=True, text=True,
                          timeout=600, preexec_fn=cap)
    assert done.returncode == 0, done.stderr[-2000:]
    return json.loads(done.stdout)


# Python expressions building texts of about 64 MB whose parse is long
# tokens: names, strings with and without escapes, blanks.
TEXTS = [
    r"""'[' + ','.join(["'" + 'x' * (16 * MB) + "'"] * 4) + ']'""",
    r"""'\'' + 'x' * (64 * MB) + "'" """,
    r"""'\'' + '\\x' * (32 * MB) + "'" """,
    r"""'"' + '\\n' * (32 * MB) + '"'""",
    r"""'"' + '\\u00e9\\ud83d\\ude00' * (4 * MB) + '"'""",
    r"""'a' * (64 * MB)""",
    r"""' ' * (64 * MB) + 'a'""",
]


@pytest.mark.parametrize("entry", ["search", "compile"])
@pytest.mark.parametrize("text", TEXTS)
def test_a_signal_ends_a_long_parse(text, entry):
    out = run_child(CHILD, text, json.dumps(sys.path), entry)
    assert out["interrupted"], out
    assert out["late"] < out["whole"] / 5, out


WORK_CHILD = textwrap.dedent("""
    import json, sys, time
    sys.path[:0] = json.loads(sys.argv[2])
    import quorum_core_testing as t
    def cpu(expression, data):
        start = time.process_time()
        try:
            t.jmespath_search(expression, data)
            message = None
        except ValueError as e:
            message = str(e)
        return time.process_time() - start, message
    wide = {"key%06d" % i: i for i in range(200_000)}
    long = list(range(1_000_000))
    # A plain loop: a projection over a long list, run to the step limit.
    plain = cpu("[" + ",".join(["length([*])"] * 200) + "]", long)
    calls = cpu("[" + ",".join([sys.argv[1]] * 400) + "]", eval(sys.argv[3]))
    print(json.dumps({"plain": plain, "calls": calls}))
""")


# Calls that make a value per item of a large input, repeated to the step
# limit: each must cost at most twice the CPU time of a plain loop at the
# same limit.
@pytest.mark.parametrize("call, data", [
    ("length(keys(@))", "wide"),
    ("length(join(',', keys(@)))", "wide"),
    ("length(values(@))", "wide"),
    ("length(merge(@, @))", "wide"),
    ("length(*)", "wide"),
    ("length(reverse(@))", "long"),
    ("length(sort_by(@, &@))", "long"),
    ("length(map(&@, @))", "long"),
    ("length(@[::-1])", "long"),
    ("length(to_string(@))", "long"),
    ("contains(@, `-1`)", "long"),
])
def test_bulk_calls_are_charged_by_their_size(call, data):
    out = run_child(WORK_CHILD, call, json.dumps(sys.path), data)
    for seconds, message in out.values():
        assert message is not None and "step limit exceeded" in message, out
    assert out["calls"][0] < 2 * out["plain"][0], out
