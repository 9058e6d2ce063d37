"""An input value reads one way whichever path reads it: the input of a
compilation read alone, beside siblings of other Python types, with its lists
as tuples, inside the list of a merge, through the test module's generic
reader, and back from a JMESPath result."""
import math
import random

import pytest

import quorum_core
import quorum_core_testing as testing
from test_input_values import Frozen  # a mapping that is no dict

NO_VALUE = "data did not match any variant of untagged enum InputValue"
INPUT = {"$special": "input"}


def function(task_input):
    task = {"type": "scalar.function", "remote": "mock", "name": "f", "input": task_input,
            "output": {"$jmespath": "output"}}
    return {"type": "scalar.function", "tasks": [task]}


MERGING = {"type": "vector.function", "description": "d", "input_schema": {"type": "object", "properties": {}},
           "tasks": [], "output_length": {"$jmespath": "`1`"}, "input_split": {"$jmespath": "[input]"},
           "input_merge": INPUT}
# Siblings that the compiled value's reader cannot settle by type alone.
SIBLINGS = {"mapping": Frozen({"k": 2**63}), "part": {"type": "text", "text": "t"},
            "pair": ("file", {}), "wide": 2**64 - 1}


def outcome(read, value):
    try:
        return "ok", read(value)
    except ValueError as e:
        return "error", str(e)


def compiled(value):
    return quorum_core.compile_function_tasks(function(INPUT), value)[0]["input"]


def beside_siblings(value):
    return quorum_core.compile_function_tasks(function(INPUT), {**SIBLINGS, "v": value})[0]["input"]["v"]


def in_a_list(value):
    [merged] = quorum_core.compile_function_input_merge(MERGING, [value])
    return merged


def generic(value):
    return testing.compile_input_expression(INPUT, value)


def as_tuples(value):
    if isinstance(value, (list, tuple)):
        return tuple(as_tuples(v) for v in value)
    if isinstance(value, dict):
        return {k: as_tuples(v) for k, v in value.items()}
    return value


def tupled(value):
    return compiled(as_tuples(value))


PATHS = [compiled, beside_siblings, in_a_list, generic, tupled]


def sorted_keys(value):
    """The value as a JMESPath document holds it: object keys in order."""
    if isinstance(value, list):
        return [sorted_keys(v) for v in value]
    if isinstance(value, dict):
        return {k: sorted_keys(value[k]) for k in sorted(value)}
    return value


def from_jmespath(value):
    return quorum_core.compile_function_tasks(function({"$jmespath": "input"}), value)[0]["input"]


def outcomes(value):
    """The outcome of each path, the JMESPath one in its key order."""
    out = {path.__name__: outcome(path, value) for path in PATHS}
    kind, result = outcome(from_jmespath, value)
    out["from_jmespath"] = (kind, result) if kind == "error" else (kind, sorted_keys(result))
    return out


def assert_one_reading(value):
    seen = outcomes(value)
    first = seen["compiled"]
    for name, got in seen.items():
        expected = (first[0], sorted_keys(first[1])) if name == "from_jmespath" and first[0] == "ok" else first
        assert got == expected, (name, value)
    return first


TEXT_PART = {"type": "text", "text": "hi"}


class Key(str):
    pass


@pytest.mark.parametrize("value, expected", [
    # A tag and that tag's fields, in a list or tuple, are a content part.
    (["text", "hi"], TEXT_PART),
    ({"b": ["text", "hi"]}, {"b": TEXT_PART}),
    ([["text", "hi"], "x"], [TEXT_PART, "x"]),
    ([0, "hi"], TEXT_PART),
    (["image_url", {"url": "u"}], {"type": "image_url", "image_url": {"url": "u"}}),
    (["file", {}], {"type": "file", "file": {}}),
    # Anything else is an array.
    (["text"], ["text"]),
    (["text", "a", "b"], ["text", "a", "b"]),
    (["text", 5], ["text", 5]),
    (["Text", "a"], ["Text", "a"]),
    ([6, "a"], [6, "a"]),
    ([1.0, "a"], [1.0, "a"]),
    ([True, "a"], [True, "a"]),
    # A "type" that names no kind leaves an object.
    ({"type": "object", "a": [1]}, {"type": "object", "a": [1]}),
    ({"type": "text"}, {"type": "text"}),
    ({"type": "text", "text": "hi", "x": 1}, TEXT_PART),
    # Wherever "type" stands among the keys.
    ({"a": 1, "type": "text", "text": "hi"}, TEXT_PART),
    ({"a": [1], "b": 2, "type": "text", "text": "hi"}, TEXT_PART),
    # Keys of a str subclass read by their text.
    ({"a": 1, Key("type"): "text", "text": "hi"}, TEXT_PART),
    ({"a": [1], Key("b"): Key("c")}, {"a": [1], "b": "c"}),
    # Integers beyond the signed range are numbers.
    ([2**63, -2**63], [float(2**63), -2**63]),
])
def test_a_value_reads_one_way_on_every_path(value, expected):
    assert assert_one_reading(value) == ("ok", expected)


@pytest.mark.parametrize("value, text", [
    ({1: "a"}, NO_VALUE),
    ({"a": {2: 1}}, NO_VALUE),
    ([{"a": 1}, {None: 1}], NO_VALUE),
    ([None], NO_VALUE),
    ({"type": "text", "text": None}, NO_VALUE),
    # The whole value is taken before its kinds decide: what cannot be
    # taken at all keeps its own text, wherever it stands.
    ([None, 2**64], "invalid type"),
    ([{1: "a"}, {"k": object()}], "invalid type"),
    ({"a": 1, 2: "b", "c": [object()]}, "invalid type"),
    ({"a": [None], "b": Frozen({"c": 2**70})}, "invalid type"),
])
def test_a_value_fails_one_way_on_every_path(value, text):
    kind, got = assert_one_reading(value)
    assert kind == "error"
    assert got == text if text == NO_VALUE else got.startswith(text) and NO_VALUE not in got


def random_value(r, depth=0):
    pick = r.randrange(12 if depth < 4 else 6)
    if pick == 0:
        return r.choice(["text", "image_url", "file", "input_audio", "a", "", "type"])
    if pick == 1:
        return r.choice([0, 1, 5, 6, -1, 2**63 - 1, 2**63, 2**64 - 1, -2**63, r.randrange(-9, 99)])
    if pick == 2:
        return r.choice([0.0, -0.0, 1.5, 1e300, 3.0, r.random()])
    if pick == 3:
        return r.random() < 0.5
    if pick == 4:
        return None if r.random() < 0.1 else "s" * r.randrange(4)
    if pick == 5:
        return r.choice([2**64, {1: "a"}]) if r.random() < 0.03 else r.randrange(9)
    if pick in (6, 7):
        # Often led by a tag, to stand in for a content part.
        head = r.choice(["text", "file", "image_url", 0, 5, "x", 1.0])
        items = [head] + [random_value(r, depth + 1) for _ in range(r.choice([0, 1, 1, 1, 2]))]
        return tuple(items) if r.random() < 0.3 else items
    if pick == 8:
        return r.choice([{"type": "text", "text": "t"}, {"type": "file", "file": {}},
                         {"type": "image_url", "image_url": {"url": "u", "detail": "low"}},
                         {"type": "input_audio", "input_audio": {"data": "d", "format": "wav"}}])
    keys = r.sample(["type", "text", "file", "url", "a", "b", "image_url"], r.randrange(4))
    return {k: random_value(r, depth + 1) for k in keys}


def test_random_values_read_one_way_on_every_path():
    r = random.Random(20261217)
    kinds = set()
    for _ in range(600):
        value = random_value(r)
        kinds.add(assert_one_reading(value)[0])
    assert kinds == {"ok", "error"}


def test_a_nan_reads_as_a_number_on_every_python_path():
    for path in PATHS:
        [got] = path([math.nan])
        assert math.isnan(got)


class Meddling(Frozen):
    """A mapping that empties the containers around it when it is read."""

    def __init__(self, d, victims):
        super().__init__(d)
        self.victims = victims

    def __getitem__(self, key):
        for victim in self.victims:
            victim.clear()
        return super().__getitem__(key)


@pytest.mark.parametrize("path", PATHS)
def test_containers_emptied_while_read_fail_cleanly(path):
    for _ in range(3):
        items = ["x"] * 50
        entries = {f"k{i}": [i] for i in range(50)}
        items[1] = Meddling({"a": 1}, [items, entries])
        entries["k1"] = Meddling({"a": 1}, [items, entries])
        for value in ({"items": items, "after": [1]}, entries, [entries, items]):
            kind, got = outcome(path, value)
            assert kind == "ok" or "IndexError" in got or got.startswith("invalid"), got
