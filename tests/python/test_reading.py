"""Reading Python objects through the converter, seen through compact_json."""
import collections
import dataclasses
import gc
import tracemalloc
import types
import typing

import pytest

import quorum_core
import quorum_core_testing as testing
from test_input_values import Frozen  # a mapping that is no dict: read buffered


@dataclasses.dataclass
class Point:
    x: int
    y: str


class Raising(collections.abc.Mapping):
    def __getitem__(self, key):
        raise KeyError(key)

    def __iter__(self):
        return iter(["k"])

    def __len__(self):
        return 1


class BadIter:
    def __len__(self):
        return 1

    def __getitem__(self, i):
        raise RuntimeError("no items")


class StrSub(str):
    pass


@dataclasses.dataclass
class WithPseudoFields:
    x: int
    k: typing.ClassVar[int] = 5
    iv: dataclasses.InitVar[int] = 0

    def __post_init__(self, iv):
        pass


class Endless:
    """A sequence whose __getitem__ never raises IndexError."""

    def __len__(self):
        return 3

    def __getitem__(self, i):
        return i


class LongList(list):
    def __len__(self):
        return 2 ** 60


class LongStr(str):
    def __len__(self):
        return 2 ** 40


class EndlessMapping(collections.abc.Mapping):
    def __init__(self, n):
        self.n = n

    def __getitem__(self, key):
        return 1

    def __iter__(self):
        i = 0
        while True:
            yield str(i)
            i += 1

    def __len__(self):
        return self.n


@pytest.mark.parametrize("value,expected", [
    ({"a": [1, 2.0, None, True]}, b'{"a":[1,2.0,null,true]}'),
    ((1, 2), b"[1,2]"),
    (frozenset([3]), b"[3]"),
    (Point(1, "a"), b'{"x":1,"y":"a"}'),
    (collections.OrderedDict([("b", 1), ("a", 2)]), b'{"b":1,"a":2}'),
    (2 ** 64 - 1, b"18446744073709551615"),
    (-2 ** 63, b"-9223372036854775808"),
    (StrSub("s"), b'"s"'),
    (float("nan"), b"null"),
    (True, b"true"),
    # Bytes are the array of their byte values, as a bytearray.
    (b"x\xff", b"[120,255]"),
    # Only true dataclass fields, not ClassVar or InitVar pseudo-fields.
    (WithPseudoFields(1), b'{"x":1}'),
    # __len__ bounds what an object's own item access and iteration give, and
    # a list's stored size is used whatever a subclass's __len__ says.
    (Endless(), b"[0,1,2]"),
    (LongList([1]), b"[1]"),
    (EndlessMapping(2), b'{"0":1,"1":1}'),
])
def test_json_values(value, expected):
    assert testing.compact_json(value) == expected


@pytest.mark.parametrize("value,message", [
    (2 ** 64, "invalid type: integer `18446744073709551616` as u128, expected any valid JSON value"),
    (-2 ** 63 - 1, "invalid type: integer `-9223372036854775809` as i128"),
    (2 ** 128, "OverflowError: "),
    (-2 ** 127 - 1, "OverflowError: "),
    ({1: 2}, "dict keys must have type str"),
    (object(), "invalid type: `object` object"),
    (Raising(), "KeyError: "),
    (BadIter(), "RuntimeError: no items"),
    ("\ud800", "UnicodeEncodeError: "),
])
def test_unreadable_values(value, message):
    with pytest.raises(ValueError) as info:
        testing.compact_json(value)
    assert str(info.value).startswith(message)


def test_deep_and_cyclic_values_fail_cleanly():
    cyclic = []
    cyclic.append(cyclic)
    d = {}
    d["self"] = d
    deep = []
    for _ in range(100000):
        deep = [deep]
    for value in (cyclic, d, deep):
        with pytest.raises(ValueError, match="nested deeper than 128"):
            testing.compact_json(value)
    ok = []
    for _ in range(100):
        ok = [ok]
    assert testing.compact_json(ok) == b"[" * 101 + b"]" * 101


def test_failed_reads_do_not_leak():
    bad = {"a": [1, 2, {"b": object()}]}
    bad_enum = {"enabled": 1, "code": 0, "name": "n", "flag": True,
                "color": types.MappingProxyType({"blue": [object()]})}

    def run():
        for _ in range(2000):
            with pytest.raises(ValueError):
                testing.compact_json(bad)
            with pytest.raises(ValueError):
                testing.compact_json(Raising())
            with pytest.raises(ValueError):
                testing.compact_json(Point(object(), "a"))
            with pytest.raises(ValueError):
                testing.read_sample(bad_enum)

    # Warm up while tracing, so that free lists filled by the first run do
    # not count as growth.
    tracemalloc.start()
    run()
    gc.collect()
    before = tracemalloc.get_traced_memory()[0]
    run()
    gc.collect()
    after = tracemalloc.get_traced_memory()[0]
    tracemalloc.stop()
    assert after - before < 64 * 1024


# Records read straight from Python objects (the lenient rules), through a
# test-only record with every form.
@dataclasses.dataclass
class InnerDC:
    name: str
    flag: object


@pytest.mark.parametrize("value,expected", [
    ({"enabled": "yes", "code": 7, "name": "n", "flag": True},
     {"enabled": True, "code": 7, "tags": [], "name": "n", "flag": True}),
    ({"enabled": "", "code": True, "name": "n", "flag": False, "tags": ("a", "b")},
     {"enabled": False, "code": 1, "tags": ["a", "b"], "name": "n", "flag": False}),
    ({"enabled": [], "code": 0, "name": "n", "flag": False, "tags": "ab", "count": None},
     {"enabled": False, "code": 0, "tags": ["a", "b"], "name": "n", "flag": False}),
    ({"enabled": 1, "code": 0, "name": "n", "flag": True, "color": {"green": 5}},
     {"enabled": True, "code": 0, "tags": [], "color": "green", "name": "n", "flag": True}),
    ({"enabled": 1, "code": 0, "name": "n", "flag": True, "extra": {"b": [1.5, None], "a": 2}},
     {"enabled": True, "code": 0, "tags": [], "extra": {"b": [1.5, None], "a": 2}, "name": "n",
      "flag": True}),
    # A name-only enum from a one-entry mapping of any kind; a str subclass
    # read as a sequence by its true length, whatever its __len__ says.
    ({"enabled": 1, "code": 0, "name": "n", "flag": True,
      "color": types.MappingProxyType({"green": None}), "tags": LongStr("ab")},
     {"enabled": True, "code": 0, "tags": ["a", "b"], "color": "green", "name": "n", "flag": True}),
    ([True, 3, 4, ["t"], "red", None, None, None],
     None),  # a record with a flattened member has no positional form
])
def test_sample_record(value, expected):
    if expected is None:
        with pytest.raises(ValueError, match="invalid type: sequence, expected struct Sample"):
            testing.read_sample(value)
        return
    assert testing.read_sample(value) == expected


@pytest.mark.parametrize("value,message", [
    (None, "invalid type: unit value, expected struct Sample"),
    ({"code": 1, "name": "n", "flag": 1}, "missing field `enabled`"),
    ({"enabled": 1, "code": 70000, "name": "n", "flag": 1}, "OverflowError: int too big to convert"),
    ({"enabled": 1, "code": 1.5, "name": "n", "flag": 1}, "TypeError: "),
    ({"enabled": 1, "code": 2 ** 70, "name": "n", "flag": 1}, "OverflowError: "),
    ({"enabled": 1, "code": 1, "name": b"\xff", "flag": 1}, "invalid value: byte array, expected a string"),
    ({"enabled": 1, "code": 1, "name": "n", "flag": 1, "color": "blue"},
     "unknown variant `blue`, expected `red` or `green`"),
    ({"enabled": 1, "code": 1, "name": "n", "flag": 1, "color": 1},
     "expected either a str or dict for enum"),
    ({"enabled": 1, "code": 1, "name": "n", "flag": 1, "color": {"red": 1, "green": 2}},
     "expected tagged enum dict to have exactly 1 key"),
    ({"enabled": 1, "code": 1, "name": "n", "flag": 1, 5: 1}, "dict keys must have type str"),
    ({"enabled": 1, "code": 1, "flag": True}, "missing field `name`"),
    ({"enabled": None, "code": 1, "name": "n", "flag": None}, "invalid type: unit value, expected a boolean"),
    ({"enabled": 1, "code": 1, "name": "n", "flag": 1, "shape": {"type": "square", "side": 1, "filled": 1}},
     "invalid type: integer `1`, expected a boolean"),
    ({"enabled": 1, "code": 1, "name": "n", "flag": 1, "shape": {"type": "hexagon"}},
     "unknown variant `hexagon`, expected `circle` or `square`"),
    ({"enabled": 1, "code": 1, "name": "n", "flag": 1, "shape": ["square", 2]},
     "invalid length 1, expected struct variant Shape::Square with 2 elements"),
])
def test_sample_record_errors(value, message):
    with pytest.raises(ValueError) as info:
        testing.read_sample(value)
    assert str(info.value).startswith(message)


def test_sample_record_sources():
    # Inside a flattened record the buffered (strict) rules apply: only True and
    # False are booleans there.
    with pytest.raises(ValueError, match="invalid type: integer `1`, expected a boolean"):
        testing.read_sample({"enabled": 1, "code": 1, "name": "n", "flag": 1})
    shape = {"type": "square", "side": 2, "filled": True}
    out = testing.read_sample({"enabled": 1, "code": 1, "name": "n", "flag": True, "shape": shape})
    assert out["shape"] == shape
    assert testing.read_sample({"enabled": 1, "code": 1, "name": "n", "flag": True,
                                "shape": ["circle", 0.5]})["shape"] == {"type": "circle", "radius": 0.5}
    out = testing.read_sample(collections.OrderedDict(enabled=1, code=2, name="x", flag=False))
    assert out["code"] == 2
    arg = {"enabled": 1, "code": 1, "name": "n", "flag": True, "tags": ["a"]}
    assert testing.read_sample(arg) is not arg
    assert arg == {"enabled": 1, "code": 1, "name": "n", "flag": True, "tags": ["a"]}


# A record holding another flattened (here a vector completion's entry, its
# `index` beside an agent completion chunk's keys): the entries the holder
# leaves unclaimed are read in place where they can be, and must read
# exactly as their buffered copies would. A dict subclass cannot be seen in
# place: under an unknown key first, it has every entry buffered; last, it
# has the entries seen so far copied out.
def assistant(**fields):
    return {"role": "assistant", "index": 0, "created": 1, "agent": "a", "model": "m",
            "upstream_id": "", "content": "x", "finish_reason": None, **fields}


def entry(**fields):
    e = {"index": 2, "id": "ac", "created": 1, "messages": [assistant()],
         "object": "agent.completion.chunk", "upstream": "mock", **fields}
    return {k: v for k, v in e.items() if v is not DROP}


def read_entry(e):
    chunk = {"id": "v", "completions": [e], "votes": [], "scores": [], "weights": [],
             "created": 1, "swarm": "s", "object": "vector.completion.chunk"}
    try:
        return quorum_core.vector_completion_chunk_normalized(chunk)["completions"][0]
    except ValueError as err:
        return str(err)


class DictSub(dict):
    pass


class LyingKey(str):
    __hash__ = str.__hash__

    def __eq__(self, other):
        raise RuntimeError("compared")


DROP = object()
NESTED = []
for _ in range(200):
    NESTED = [NESTED]
CYCLIC = []
CYCLIC.append(CYCLIC)
READ = entry()
READ_TWO = entry(messages=[assistant(content="s"), assistant(index=1)])
NO_MATCH = "data did not match any variant of untagged enum MessageChunk"
TOO_DEEP = "recursion limit exceeded: value nested deeper than 128 levels"


@pytest.mark.parametrize("given,expected", [
    (entry(note=[1, {"a": None}, "t"], other=None), READ),
    (entry(messages=(assistant(content=StrSub("s")), DictSub(assistant(index=1)))), READ_TWO),
    # Strict rules inside: bytes that are UTF-8 read as text, True is no integer.
    (entry(id=b"ac"), READ),
    (entry(id=b"\xff"), "invalid value: byte array, expected a string"),
    (entry(messages=[assistant(content=b"x")]), NO_MATCH),
    (entry(created=True), "invalid type: boolean `true`, expected u64"),
    (entry(created="x"), 'invalid type: string "x", expected u64'),
    (entry(created=2 ** 64),
     "invalid type: integer `18446744073709551616` as u128, expected any value"),
    (entry(created=2 ** 200), "OverflowError: int too big to convert"),
    (entry(id=DROP), "missing field `id`"),
    (entry(object="x"), "unknown variant `x`, expected `agent.completion.chunk`"),
    (entry(messages=[assistant(extra={1: 2})]), "dict keys must have type str"),
    # An unknown key is copied all the same, and fails as its copy does.
    (entry(note=NESTED), TOO_DEEP),
    (entry(note=CYCLIC), TOO_DEEP),
    (entry(note=[object()]), "invalid type: `object` object, expected any value"),
    # The first failure in the map's order is the one reported.
    ({"index": 2, "created": "x", "id": 5}, 'invalid type: string "x", expected u64'),
    ({"index": 2, "id": 5, "created": "x"}, "invalid type: integer `5`, expected a string"),
])
def test_flattened_members_read_unclaimed_entries_as_buffered(given, expected):
    without_index = {k: v for k, v in given.items() if k != "index"}
    forms = {
        "in place": given,
        "all buffered": {"zz": DictSub(), **given},
        "copied out": {**given, "zz": DictSub()},
        "own key last": {**without_index, "index": given["index"]},
        "mapping": Frozen(given),
        "str subclass keys": {LyingKey(k): v for k, v in given.items()},
    }
    for name, form in forms.items():
        assert read_entry(form) == expected, name


class Clearing:
    """An index that, once read, empties and refills the messages set aside
    before it."""

    def __init__(self, messages):
        self.messages = messages

    def __index__(self):
        self.messages[0]["content"] = "changed"
        self.messages[:] = [object()] * 3
        return 2


def test_own_fields_read_after_unclaimed_entries_see_them_as_they_were():
    messages = [assistant()]
    given = {**{k: v for k, v in entry(messages=messages).items() if k != "index"},
             "index": Clearing(messages)}
    assert read_entry(given) == READ


def test_merged_entries_read_in_place_and_buffered_alike():
    a = {"id": "v", "completions": [entry(messages=[assistant(content="ab")]), entry(index=5)],
         "votes": [], "scores": [], "weights": [], "created": 1, "swarm": "s",
         "object": "vector.completion.chunk"}
    b = {**a, "completions": [entry(messages=[assistant(content="cd")])]}
    merged = quorum_core.vector_completion_chunk_merged(a, b)
    assert [e["messages"][0]["content"] for e in merged["completions"]] == ["abcd", "x"]
    buffered = {**a, "completions": [{"zz": DictSub(), **e} for e in a["completions"]]}
    assert quorum_core.vector_completion_chunk_merged(buffered, b) == merged
