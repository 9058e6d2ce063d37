"""Starlark work is charged by what it costs, dicts stay cheap after removals,
parsing answers interrupts, and the case and space classes follow Unicode.

Costly rows run in a child process and compare its CPU time against a plain
loop that ends at the same step limit, so that the bound holds whatever the
machine's speed: a row that took many times the plain loop's time for its
steps was undercharged.
"""
import json
import random
import subprocess
import sys
import textwrap

import pytest
import quorum_core_testing

# Runs each program of argv[1] (a JSON list) to its end and prints the CPU
# seconds each took.
CHILD = textwrap.dedent("""
    import json, sys, time
    sys.path[:0] = json.loads(sys.argv[2])
    import quorum_core_testing
    out = []
    for program in json.loads(sys.argv[1]):
        start = time.process_time()
        try:
            quorum_core_testing.starlark_eval(program)
            error = None
        except ValueError as e:
            error = str(e)
        out.append([time.process_time() - start, error])
    print(json.dumps(out))
""")


def cpu_seconds(programs):
    done = subprocess.run([sys.executable, "-c", CHILD, json.dumps(programs), json.dumps(sys.path)],
                          capture_output=True, text=True, timeout=600)
    assert done.returncode == 0, done.stderr[-2000:]
    return json.loads(done.stdout)


LOOP = "for i in range(100000000):\n"
PLAIN = LOOP + "  pass"
STEPS = "step limit exceeded"

# Each ends at the step limit; its time at that limit is a plain loop's
# within a small factor.
CHARGED = [
    "x = 1 << 65000\n" + LOOP + "  x % 7",
    "x = -(1 << 65000)\n" + LOOP + "  x % 1000003",
    "s = 'é' * 100000\n" + LOOP + "  s.count('x', 99990)",
    "s = 'é' * 100000 + 'x'\n" + LOOP + "  s.index('x', 99990)",
    "s = 'ü' * 100000\n" + LOOP + "  s.rfind('x', 99990)",
    "s = 'é' * 100000\n" + LOOP + "  s.endswith('x', 99990)",
    "s = '€' * 100000\n" + LOOP + "  s[99990::2]",
    "s = 'é' * 100000\n" + LOOP + "  s[99990]",
    "s = 'a' * 100000\n" + LOOP + "  s.replace('a', '')",
    "s = 'a' * 100000\n" + LOOP + "  s.count('a')",
    "l = list(range(1000000))\n" + LOOP + "  sum(l)",
    "l = [0] * 1000000\n" + LOOP + "  any(l)",
    "l = [1] * 1000000\n" + LOOP + "  all(l)",
    "l = list(range(1000000))\n" + LOOP + "  max(l)",
    "l = list(range(100000))\n" + LOOP + "  sorted(l, reverse=True)",
    "l = list(range(1000000))\n" + LOOP + "  l.index(999999)",
    "l = list(range(1000000))\n" + LOOP + "  l.remove(999999)\n  l.append(999999)",
    "l = list(range(1000000))\n" + LOOP + "  999999 in l",
    "s = 'é' * 100000\n" + LOOP + "  s.upper()",
    "s = 'a b' * 100000\n" + LOOP + "  s.title()",
    "s = 'A' * 100000\n" + LOOP + "  s.isupper()",
    "s = '\\u3000' * 100000 + 'x'\n" + LOOP + "  s.strip()",
    # A dict after removals: each pass over its one entry is one step or so.
    "d = {i: i for i in range(200000)}\nfor i in range(199999):\n  d.pop(i)\n" + LOOP +
    "  for k in d:\n    pass",
]


def test_work_is_charged_at_its_cost():
    results = cpu_seconds([PLAIN] * 2 + CHARGED)
    plain = min(seconds for seconds, _ in results[:2])
    assert all(STEPS in error for _, error in results[:2])
    slow = []
    for program, (seconds, error) in zip(CHARGED, results[2:]):
        assert error is not None and STEPS in error, (program, error)
        # About one at most on an idle machine; the margin absorbs a busy one.
        if seconds > 4 * plain + 0.05:
            slow.append((program, seconds, plain))
    assert not slow


# Removals in any order leave a dict that behaves as Python's, whose
# popitem takes the first entry here.
def dict_program(seed):
    r = random.Random(seed)
    n = r.choice([5, 20, 100, 400])
    lines = ["d = {}", "out = []"]
    for _ in range(r.randint(1, 60)):
        op = r.random()
        if op < 0.35:
            lines.append(f"for i in range({r.randint(0, n)}): d[i * {r.randint(1, 3)} % {n}] = i")
        elif op < 0.6:
            lines.append(f"for i in range({r.randint(0, n)}): d.pop(i * {r.randint(1, 3)} % {n}, None)")
        elif op < 0.8:
            lines.append(f"for i in range(min(len(d), {r.randint(0, n)})): out.append(list(first(d)))")
        elif op < 0.85:
            lines.append("d.clear()")
        else:
            lines.append("out.append([[k, v] for k, v in d.items()])")
    lines.append("out.append([[k, v] for k, v in d.items()])")
    lines.append("out.append([len(d), d == dict(d.items()), str(d) == str(dict(d))])")
    return "\n".join(lines)


@pytest.mark.parametrize("seed", range(0, 300, 10))
def test_dicts_with_removals_match_python(seed):
    program = dict_program(seed)
    env = {}
    exec("def first(d):\n  k = next(iter(d))\n  return (k, d.pop(k))\n" + program, env)
    got = quorum_core_testing.starlark_eval("def first(d):\n  return d.popitem()\n" + program +
                                            "\nout")
    assert got == env["out"], program


def test_emptying_a_dict_is_linear():
    # popitem in a loop, and every reading of what the removals left.
    programs = [
        "d = {i: i for i in range(150000)}\nfor i in range(150000):\n  d.popitem()\nlen(d)",
        "d = {i: i for i in range(200000)}\nfor i in range(199999):\n  d.pop(i)\n"
        "[d == {199999: 199999}, str(d), len(dict(d)), d.keys(), len(d.items()), d.values()]",
        "d = {i: i for i in range(200000)}\nfor i in range(199999, 0, -1):\n  d.pop(i)\n"
        "for i in range(1000):\n  d[-i] = i\n  d.pop(-i)\n  [k for k in d]\nlen(d)",
    ]
    results = cpu_seconds(programs)
    for program, (seconds, error) in zip(programs, results):
        assert error is None, (program, error)
        assert seconds < 5, (program, seconds)


# Unicode's Uppercase, Lowercase and White_Space properties: cased
# non-letters count as cased, U+001C..U+001F are not space.
CLASSES = [
    ("'Ⅻ'.isupper()", True),
    ("'ⅻ'.islower()", True),
    ("'ⓐ'.islower()", True),
    ("'Ⓐ'.isupper()", True),
    ("'\\u0345'.islower()", True),
    ("'ⅻ'.isupper()", False),
    ("'Ⅻ ⅻ'.istitle()", False),
    ("'Ⅻⅻ'.istitle()", True),
    ("'ⓐⓑ'.istitle()", False),
    ("'\\x1c\\x1d\\x1e\\x1f'.isspace()", False),
    ("' \\t\\u3000\\u2028'.isspace()", True),
    ("'a\\x1cb\\x1fc d'.split()", ["a\x1cb\x1fc", "d"]),
    ("'\\x1c a \\x1f'.strip()", "\x1c a \x1f"),
]


@pytest.mark.parametrize("program,want", CLASSES)
def test_case_and_space_classes_follow_unicode(program, want):
    assert quorum_core_testing.starlark_eval(program) == want


def test_case_and_space_classes_agree_with_python_everywhere():
    # Python's single code point predicates give the same properties, save
    # its isspace on U+001C..U+001F.
    chars = [chr(c) for c in range(0x3000) if not 0xD800 <= c <= 0xDFFF]
    got = quorum_core_testing.starlark_eval(
        "[[s.islower(), s.isupper(), s.istitle(), s.isspace()] for s in input]", chars)
    want = [[s.islower(), s.isupper(), s.istitle(), s.isspace() and not "\x1c" <= s <= "\x1f"]
            for s in chars]
    assert [c for c, g, w in zip(chars, got, want) if g != w] == []


# A CPU timer raises KeyboardInterrupt during a large parse: the call ends
# soon after, not when the parse would have.
INTERRUPTED = textwrap.dedent("""
    import json, signal, sys, time
    sys.path[:0] = json.loads(sys.argv[2])
    import quorum_core_testing
    program = sys.argv[1]
    program = {"literal": '"' + "a" * 60_000_000 + '"',
               "list": "[" + ",".join(['"' + "b" * 1000 + '"'] * 60000) + "]"}[program]
    def run():
        start = time.process_time()
        try:
            quorum_core_testing.starlark_eval(program)
            outcome = "finished"
        except KeyboardInterrupt:
            outcome = "interrupted"
        except ValueError:
            outcome = "failed"
        return outcome, time.process_time() - start
    whole = run()[1]
    def interrupt(*_):
        raise KeyboardInterrupt
    signal.signal(signal.SIGPROF, interrupt)
    delay = whole / 10
    signal.setitimer(signal.ITIMER_PROF, delay)
    outcome, seconds = run()
    print(json.dumps([outcome, whole, seconds - delay]))
""")


@pytest.mark.parametrize("program", ["literal", "list"])
def test_a_large_parse_answers_an_interrupt(program):
    done = subprocess.run([sys.executable, "-c", INTERRUPTED, program, json.dumps(sys.path)],
                          capture_output=True, text=True, timeout=600)
    assert done.returncode == 0, done.stderr[-2000:]
    outcome, whole, after = json.loads(done.stdout)
    assert outcome == "interrupted"
    # Copying the text in and out of the call stays; the parse stops.
    assert after < 0.4 * whole, (whole, after)
