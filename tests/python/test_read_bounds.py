"""Bounds on one read of a Python object: size, laziness, re-entry, interrupts."""
import collections.abc
import dataclasses
import gc
import itertools
import sys
import types
import weakref

import pytest

import quorum_core
import quorum_core_testing as testing

MESSAGE = {"role": "user", "content": "hi"}


def shared_tower(levels):
    """A list holding the same list twice, `levels` deep: 2**levels leaves."""
    v = [1]
    for _ in range(levels):
        v = [v, v]
    return v


class LyingSequence(collections.abc.Sequence):
    def __len__(self):
        return 2 ** 63 - 1

    def __getitem__(self, i):
        return i


class Interrupting(collections.abc.Mapping):
    def __init__(self, exc):
        self.exc = exc

    def __getitem__(self, key):
        raise self.exc

    def __iter__(self):
        return iter(["role"])

    def __len__(self):
        return 1


class Reentrant(collections.abc.Mapping):
    """A mapping whose item access calls back into the module with itself."""

    def __getitem__(self, key):
        return quorum_core.prompt_id([self])

    def __iter__(self):
        return iter(["role"])

    def __len__(self):
        return 1


@pytest.fixture
def quick(cpu_within):
    # The messages prove the bounds by count; the CPU time is a backstop
    # against a read that reaches them slowly (each takes under a second).
    with cpu_within(3.0):
        yield


@pytest.mark.parametrize("call", [
    testing.compact_json,
    lambda v: testing.jmespath_search("@", v),
    lambda v: testing.starlark_eval("1", v),
    lambda v: quorum_core.prompt_id([{"role": "user", "content": v}]),
])
def test_shared_sub_objects_are_bounded(call, quick):
    with pytest.raises(ValueError, match="value too large: more than 2097152 values"):
        call(shared_tower(40))


def test_text_bytes_are_bounded(quick):
    big = "x" * (1 << 24)
    with pytest.raises(ValueError, match="value too large: more than 268435456 bytes of text"):
        testing.compact_json([big] * 17)


def test_sequences_are_read_lazily(quick):
    # The first bad item ends the read: nothing is copied before it.
    with pytest.raises(ValueError, match="invalid type: integer `0`"):
        quorum_core.prompt_id(range(10 ** 12))
    with pytest.raises(ValueError, match="value too large"):
        testing.compact_json(LyingSequence())
    with pytest.raises(ValueError, match='invalid type: string "x"'):
        quorum_core.prompt_id("x" * 10 ** 7)


def test_wide_objects_read_in_linear_time(quick):
    wide = {"k%d" % i: i for i in range(80_000)}
    assert testing.compact_json(wide).count(b",") == 79_999
    proxy = collections.OrderedDict(wide)
    assert testing.compact_json(proxy) == testing.compact_json(wide)


class Repeating(collections.abc.Mapping):
    """Yields its keys twice: the first position keeps the last value."""

    def __init__(self):
        self.calls = 0

    def __getitem__(self, key):
        self.calls += 1
        return self.calls

    def __iter__(self):
        return iter(["b", "a", "b", "c", "a"])

    def __len__(self):
        return 5


def test_repeated_keys_keep_first_position_and_last_value():
    assert testing.compact_json(Repeating()) == b'{"b":3,"a":5,"c":4}'
    assert testing.compact_json([Repeating()]) == b'[{"b":3,"a":5,"c":4}]'
    assert testing.jmespath_search("@", Repeating()) == {"a": 5, "b": 3, "c": 4}


@pytest.mark.parametrize("exc", [KeyboardInterrupt, SystemExit])
def test_interrupts_propagate_unchanged(exc):
    with pytest.raises(exc):
        quorum_core.prompt_id([Interrupting(exc)])
    with pytest.raises(exc):
        testing.compact_json({"a": [Interrupting(exc)]})
    with pytest.raises(exc):
        # An untagged union stops at the interrupt instead of trying on.
        quorum_core.prompt_id([{"role": "user", "content": Interrupting(exc)}])


def test_reentry_is_bounded(quick):
    limit = sys.getrecursionlimit()
    sys.setrecursionlimit(1_000_000)
    try:
        with pytest.raises(ValueError, match="RecursionError"):
            quorum_core.prompt_id([Reentrant()])
    finally:
        sys.setrecursionlimit(limit)


class Mutating(collections.abc.Mapping):
    """Clears the dict that holds it while it is being read."""

    def __init__(self, owner):
        self.owner = owner

    def __getitem__(self, key):
        self.owner.clear()
        self.owner["new"] = [object()] * 3
        return "v"

    def __iter__(self):
        return iter(["k"])

    def __len__(self):
        return 1


def test_dicts_changed_while_read_are_read_as_they_were():
    owner = {}
    owner["a"] = Mutating(owner)
    owner["b"] = ["kept", "alive"]
    assert testing.compact_json(owner) == b'{"a":{"k":"v"},"b":["kept","alive"]}'


class TinyMapping(collections.abc.Mapping):
    def __getitem__(self, key):
        raise KeyError(key)

    def __iter__(self):
        return iter(())

    def __len__(self):
        return 0


class TinySequence:
    def __getitem__(self, i):
        raise IndexError(i)

    def __len__(self):
        return 0


class Proxy(TinySequence):
    """Defines __getattr__, so its kind is asked of the interpreter each time."""

    def __getattr__(self, name):
        raise AttributeError(name)


@dataclasses.dataclass
class Row:
    a: object = None
    b: object = None


@pytest.mark.parametrize("item", [
    frozenset(), set(), range(0), TinyMapping(), TinySequence(), Proxy(), Row(),
    types.MappingProxyType({"a": 1}),
], ids=lambda item: type(item).__name__)
def test_objects_read_through_python_protocols_reach_the_bound_quickly(item, quick):
    # Each of these costs far more than a plain value to read: a million of
    # them must still end at the read bound within the second.
    with pytest.raises(ValueError, match="value too large: more than 2097152 values"):
        testing.compact_json([item] * (1 << 21))


class EndlessMapping(collections.abc.Mapping):
    """Claims a huge size and yields keys without end."""

    def __getitem__(self, key):
        return 1

    def __iter__(self):
        return ("k%d" % i for i in itertools.count())

    def __len__(self):
        return 1 << 40


def test_endless_mappings_end_at_the_bound(cpu_within):
    # A million keys are made and held before the bound is reached, most of
    # the time in the mapping's own code: a generous bound.
    with cpu_within(6.0), pytest.raises(ValueError,
                                        match="value too large: more than 2097152 values"):
        testing.compact_json(EndlessMapping())


def test_each_object_reports_its_own_class():
    # isinstance() asks an object for its __class__: objects of one type that
    # answer differently are each read by their own answer.
    class Chameleon:
        def __init__(self, mapping):
            self.mapping = mapping

        @property
        def __class__(self):
            return TinyMapping if self.mapping else Chameleon

        def __len__(self):
            return 0

        def __iter__(self):
            return iter(())

    assert testing.compact_json([Chameleon(True)]) == b"[{}]"
    with pytest.raises(ValueError, match="invalid type: `Chameleon` object"):
        testing.compact_json([Chameleon(True), Chameleon(False)])


def test_a_class_changed_between_calls_reads_as_changed():
    class Late:
        def __len__(self):
            return 0

        def __iter__(self):
            return iter(())

    with pytest.raises(ValueError, match="invalid type: `Late` object"):
        testing.compact_json([Late(), Late()])
    collections.abc.Mapping.register(Late)
    assert testing.compact_json([Late(), Late()]) == b"[{},{}]"


def test_classes_read_are_not_kept_after_the_call():
    class Short(TinySequence):
        pass

    testing.compact_json([Short(), Short()])
    gone = weakref.ref(Short)
    del Short
    gc.collect()
    assert gone() is None
