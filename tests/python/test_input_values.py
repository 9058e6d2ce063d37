"""Input schemas and input values read from Python and validated, through
quorum_core_testing.validate_input(schema, value)."""
import collections
import dataclasses
import math

import pytest

import quorum_core_testing as testing

NO_VALUE = "data did not match any variant of untagged enum InputValue"
NO_SCHEMA = "data did not match any variant of untagged enum InputSchema"

INTEGER = {"type": "integer", "minimum": 0, "maximum": 10}
NUMBER = {"type": "number", "maximum": 1.5}
IMAGE = {"type": "image_url", "image_url": {"url": "u"}}


@dataclasses.dataclass
class Item:
    a: str


class Frozen(collections.abc.Mapping):
    def __init__(self, d):
        self._d = d

    def __getitem__(self, key):
        return self._d[key]

    def __iter__(self):
        return iter(self._d)

    def __len__(self):
        return len(self._d)


@pytest.mark.parametrize(
    "schema, value, expected",
    [
        # Python's own kinds: bool is never an int, 1.0 is a number.
        ({"type": "boolean"}, True, True),
        ({"type": "integer"}, True, False),
        ({"type": "boolean"}, 1, False),
        (INTEGER, 3.0, True),
        (INTEGER, 3.5, False),
        (INTEGER, 10, True),
        (INTEGER, 11, False),
        (INTEGER, -1, False),
        (INTEGER, float("nan"), False),
        (INTEGER, float("inf"), False),
        (INTEGER, 1e300, False),
        ({"type": "integer"}, 1e300, True),
        ({"type": "integer"}, 2**63, True),  # read as a number, integral
        ({"type": "integer", "maximum": 2**63 - 1}, 2**64 - 1, True),
        # Integral floats saturate at the 64-bit edges; -0.0 counts as 0.
        ({"type": "integer", "maximum": -2**63}, -1e300, True),
        ({"type": "integer", "maximum": -2**63}, -0.0, False),
        ({"type": "integer", "minimum": 0, "maximum": 0}, -0.0, True),
        ({"type": "integer", "minimum": -2**63, "maximum": 2**63 - 1}, -2**63, True),
        (NUMBER, 1, True),
        (NUMBER, 1.5, True),
        (NUMBER, 2, False),
        (NUMBER, float("nan"), True),
        ({"type": "number", "minimum": float("nan")}, -5, True),
        ({"type": "number", "maximum": float("-inf")}, float("-inf"), True),
        # Strings: bytes that are valid UTF-8 count as text.
        ({"type": "string"}, b"abc", True),
        ({"type": "string", "enum": ["\u00e9"]}, "\u00e9".encode(), True),
        ({"type": "string", "enum": []}, "", False),
        ({"type": "string", "enum": ["A"]}, "a", False),
        ({"type": "string", "enum": ("a", "b")}, "b", True),
        # Arrays from any sequence.
        ({"type": "array", "items": {"type": "integer"}}, (1, 2), True),
        ({"type": "array", "items": {"type": "boolean"}, "minItems": 1}, [], False),
        ({"type": "array", "items": {"type": "boolean"}}, [True, 1], False),
        ({"type": "array", "items": {"anyOf": []}, "maxItems": 2**64 - 1}, [], True),
        # Objects from any mapping or a dataclass instance.
        ({"type": "object", "properties": {"a": {"type": "string"}},
          "required": ["a", "b"]}, {"a": "x"}, True),
        ({"type": "object", "properties": {"a": {"type": "string"}},
          "required": ["a"]}, {}, False),
        ({"type": "object", "properties": {"a": {"type": "string"}}},
         Frozen({"a": 1}), False),
        ({"type": "object", "properties": {"a": {"type": "string"}},
          "required": ["a"]}, Item("x"), True),
        # Parts come first: this value is an image part, not an object.
        ({"type": "object", "properties": {}}, IMAGE, False),
        ({"type": "image"}, IMAGE, True),
        ({"type": "image"}, ["image_url", {"url": "u"}], True),
        ({"type": "video"}, {"type": "video_url", "video_url": {"url": "u"}}, True),
        ({"type": "video"}, {"type": "input_video", "video_url": {"url": "u"}}, True),
        ({"type": "audio"},
         {"type": "input_audio", "input_audio": {"data": "d", "format": "wav"}}, True),
        ({"type": "file"}, {"type": "file", "file": {}}, True),
        ({"type": "string"}, {"type": "text", "text": "hi"}, False),
        ({"type": "object", "properties": {}}, {"type": "text"}, True),
        # Any-of, schema keys as the reader sees them.
        ({"anyOf": []}, 5, False),
        ({"anyOf": [{"type": "integer"}, {"type": "string"}]}, "x", True),
        ({"anyOf": [{"type": "string"}], "type": "integer"}, 5, False),
        ({"type": "number", "minimum": 3}, 3, True),
        ({"type": "string", "description": None, "enum": None, "x": 1}, "s", True),
    ],
)
def test_validate_input(schema, value, expected):
    assert testing.validate_input(schema, value) is expected


@pytest.mark.parametrize(
    "value",
    [None, {"a": None}, [1, None], {"type": "text", "text": None}, {1, None},
     # A key that is no str is one more inner cause.
     {1: "a"}, {"a": {2: 1}}, {(1,): "a", "b": 1}],
)
def test_values_that_are_no_input(value):
    with pytest.raises(ValueError) as info:
        testing.validate_input({"anyOf": []}, value)
    assert str(info.value) == NO_VALUE


def test_unreadable_python_values_keep_the_converter_text():
    with pytest.raises(ValueError) as info:
        testing.validate_input({"anyOf": []}, 2**64)
    assert str(info.value) != NO_VALUE
    with pytest.raises(ValueError) as info:
        testing.validate_input({"anyOf": []}, object())
    assert str(info.value) != NO_VALUE
    with pytest.raises(ValueError) as info:
        testing.validate_input({"type": "string"}, b"\xff")
    assert str(info.value) == NO_VALUE


@pytest.mark.parametrize(
    "schema",
    [
        {"type": "object"},
        {"type": "array"},
        {"type": "integer", "minimum": 1.0},
        {"type": "integer", "minimum": 2**63},
        {"type": "String"},
        {"type": "array", "minItems": -1, "items": {"anyOf": []}},
        {"type": "object", "properties": {"a": {"type": "nope"}}},
        {"type": "string", "enum": "abc"},
        # Schemas are buffered first: a bool is no bound, whatever its value.
        {"type": "integer", "minimum": True},
        {"type": "number", "maximum": False},
        {"type": "array", "minItems": True, "items": {"anyOf": []}},
        None,
        "string",
    ],
)
def test_schemas_that_match_no_kind(schema):
    with pytest.raises(ValueError) as info:
        testing.validate_input(schema, 1)
    assert str(info.value) == NO_SCHEMA


def test_deep_nesting_fails_cleanly():
    value = []
    for _ in range(10000):
        value = [value]
    with pytest.raises(ValueError):
        testing.validate_input({"anyOf": []}, value)
    cyclic = []
    cyclic.append(cyclic)
    with pytest.raises(ValueError):
        testing.validate_input({"anyOf": []}, cyclic)
    schema = {"type": "string"}
    for _ in range(10000):
        schema = {"anyOf": [schema]}
    with pytest.raises(ValueError):
        testing.validate_input(schema, "x")


def test_wide_values_validate_by_key():
    keys = [f"k{i}" for i in range(50000)]
    schema = {"type": "object", "properties": {k: {"type": "integer"} for k in keys},
              "required": keys[:1]}
    value = {k: i for i, k in enumerate(keys)}
    assert testing.validate_input(schema, value) is True
    value[keys[-1]] = math.pi
    assert testing.validate_input(schema, value) is False
