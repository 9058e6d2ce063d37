"""The JMESPath and Starlark engines through the test-only module, with the
registry packages as reference oracles."""
import collections.abc
import json
import os

import pytest

import quorum_core_testing as testing
import jmespath

DATA = {"people": [{"name": "a", "age": 30}, {"name": "b", "age": 17}, {"name": "c", "age": 45}],
        "nested": {"x": [[1, 2], [3, [4, 5]]]}, "s": "hello", "n": -3.5}


@pytest.mark.parametrize("expression", [
    "people[?age > `18`].name",
    "people[*].age | sum(@)",
    "sort_by(people, &age)[0].name",
    "max_by(people, &age).name",
    "nested.x[]",
    "nested.x[][]",
    "{first: people[0].name, count: length(people)}",
    "people[1:].name",
    "reverse(s)",
    "abs(n)",
    "people[?contains(name, 'b')] | [0]",
    "not_null(missing, s)",
    "join(',', people[*].name)",
])
def test_jmespath_matches_reference(expression):
    assert testing.jmespath_search(expression, DATA) == jmespath.search(expression, DATA)


def test_jmespath_system_number_model_and_custom_functions():
    assert testing.jmespath_search("length(@)", [1, 2]) == 2
    assert isinstance(testing.jmespath_search("length(@)", [1, 2]), int)
    assert testing.jmespath_search("add(`1`, `2`)", None) == 3.0
    assert testing.jmespath_search("l1_normalize(@)", [1, 3]) == [0.25, 0.75]
    # Objects inside the engine hold their keys in ascending byte order.
    assert testing.jmespath_search("values(@)", {"b": 1, "a": 2}) == [2, 1]
    assert testing.jmespath_search("keys(@)", {"b": 1, "a": 2}) == ["a", "b"]
    assert testing.jmespath_search("to_string(@)", {"b": 1, "a": 2}) == '{"a":2,"b":1}'


class Searching(collections.abc.Mapping):
    """Each value is a search of its own, made while the outer document is read."""

    def __getitem__(self, key):
        return testing.jmespath_search("[b, a]", {"b": {"y": [key, {"d": 1, "c": 2}]}, "a": key})

    def __iter__(self):
        return iter(["k2", "k1"])

    def __len__(self):
        return 2


def test_jmespath_search_inside_a_document_read():
    # The inner search builds its document while the outer one is half built.
    doc = {"z": [1, {"q": 2}], "m": Searching(), "a": {"c": 3, "b": [4, {"f": 5, "e": 6}]}}
    inner = {k: [{"y": [k, {"c": 2, "d": 1}]}, k] for k in ("k1", "k2")}
    expected = {"a": {"b": [4, {"e": 6, "f": 5}], "c": 3}, "m": inner, "z": [1, {"q": 2}]}
    assert testing.jmespath_search("@", doc) == expected
    assert testing.jmespath_search("@", [doc, doc]) == [expected, expected]


@pytest.mark.parametrize("expression,message", [
    ("nope(@)", "Runtime error: Call to undefined function nope (line 0, column 0)\nnope(@)\n^\n"),
    ("length(`1`)", "Runtime error: Argument 0 expects type string|array|object, given number"),
    ("a[", "Parse error: "),
    ("[0::0]", "Runtime error: Invalid slice"),
])
def test_jmespath_errors(expression, message):
    with pytest.raises(ValueError) as info:
        testing.jmespath_search(expression, DATA)
    assert str(info.value).startswith(message)


def test_jmespath_multiline_caret():
    with pytest.raises(ValueError) as info:
        testing.jmespath_search("nope(@)\n| a", {})
    assert str(info.value).endswith("(line 0, column 0)\nnope(@)\n^\n| a")


@pytest.mark.parametrize("program,inp,expected", [
    ("input['a'] + 1", {"a": 2}, 3),
    ("[x * 2 for x in input if x % 2]", [1, 2, 3], [2, 6]),
    ("def f(n):\n  return 1 if n < 2 else n * f(n - 1)\nf(10)", None, 3628800),
    ("{k: v for k, v in input.items()}", {"b": 1, "a": 2}, {"b": 1, "a": 2}),
    ("sum([1, 2.5])", None, 3.5),
    ("'%s-%d' % ('a', 3)", None, "a-3"),
    ("x = 1", None, None),
])
def test_starlark_values(program, inp, expected):
    assert testing.starlark_eval(program, inp) == expected


@pytest.mark.parametrize("program,prefix", [
    ('f"x"', "starlark parse error: "),
    ("def f(a, /):\n  pass", "starlark parse error: "),
    ("load('x', 'y')", "starlark evaluation error: "),
    ("1 + 'a'", "starlark evaluation error: "),
    ("for i in range(10000000000):\n  pass", "starlark evaluation error: "),
    ("'x' * (1 << 40)", "starlark evaluation error: "),
    ("def f():\n  return f()\nf()", "starlark evaluation error: "),
    ("(1, 2)", "starlark conversion error: unsupported type: tuple"),
])
def test_starlark_errors(program, prefix):
    with pytest.raises(ValueError) as info:
        testing.starlark_eval(program)
    assert str(info.value).startswith(prefix)


# Small programs whose single operations used to take seconds (quadratic
# substring search, unbounded hashing and comparing) or whose result stood for
# 10^8 values: each now ends at a limit with a clear ValueError, having spent
# no more work units than its budget holds.
@pytest.mark.parametrize("program,message", [
    ("a = 'a' * (1 << 23)\nb = 'a' * (1 << 22) + 'b'\n[a.find(b) for i in range(100)]",
     "step limit exceeded"),
    ("a = 'a' * (1 << 23)\nb = 'a' * (1 << 22) + 'b'\n[a.split(b) for i in range(100)]",
     "memory limit exceeded"),
    ("s = 'a' * (1 << 24)\n[hash(s) for i in range(1000)]", "step limit exceeded"),
    ("a = [1] * 1000000\nb = [1] * 1000000\n[a == b for i in range(1000)]", "step limit exceeded"),
    ("x = list(range(1000))\ny = [x] * 1000\n[y] * 100", "value too large to convert"),
])
def test_starlark_work_and_results_are_bounded(program, message, cpu_within):
    with cpu_within(3.0), pytest.raises(ValueError, match=message):
        testing.starlark_eval(program)
    used, limit = testing.call_units()
    assert used <= limit


@pytest.mark.parametrize("expression,data", [
    ("contains(t, n)", {"t": "a" * (8 << 20), "n": "a" * (64 << 10) + "b"}),
    ("a[?contains(`[" + ",".join(map(str, range(60000))) + "]`, @)]", {"a": list(range(60000))}),
    ("[" + ",".join(["contains(t, n)"] * 1000) + "]", {"t": "a" * (8 << 20), "n": "a" * 1000 + "b"}),
])
def test_jmespath_work_is_bounded(expression, data, cpu_within):
    with cpu_within(3.0):
        try:
            testing.jmespath_search(expression, data)
        except ValueError as e:
            assert "Evaluation step limit exceeded" in str(e)
    used, limit = testing.call_units()
    assert used <= limit


def test_starlark_dialect_messages():
    with pytest.raises(ValueError, match="Your Starlark dialect must enable f-strings to use them"):
        testing.starlark_eval('f"x"')
    with pytest.raises(ValueError, match="/ positional-only-arguments is not allowed in this dialect"):
        testing.starlark_eval("def f(a, /):\n  pass")
