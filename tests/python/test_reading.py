"""Reading Python objects through the converter, seen through compact_json."""
import collections
import dataclasses
import gc
import tracemalloc

import pytest

testing = pytest.importorskip("quorum_core_testing")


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
])
def test_json_values(value, expected):
    assert testing.compact_json(value) == expected


@pytest.mark.parametrize("value,message", [
    (2 ** 64, "OverflowError: "),
    (-2 ** 63 - 1, "OverflowError: "),
    ({1: 2}, "dict keys must have type str"),
    (object(), "invalid type: `object` object"),
    (b"x", "invalid type: byte array"),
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

    def run():
        for _ in range(2000):
            with pytest.raises(ValueError):
                testing.compact_json(bad)
            with pytest.raises(ValueError):
                testing.compact_json(Raising())

    run()
    gc.collect()
    tracemalloc.start()
    before = tracemalloc.get_traced_memory()[0]
    run()
    gc.collect()
    after = tracemalloc.get_traced_memory()[0]
    tracemalloc.stop()
    assert after - before < 64 * 1024
