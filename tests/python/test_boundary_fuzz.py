"""A short, deterministic run of the boundary fuzzer and of the leak check
over all fifty functions (the long runs are tests/fuzz/*.py), and the
findings of the long runs as regression cases."""
import collections.abc
import os
import sys

import pytest

import quorum_core as q
import quorum_core_testing as testing

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz"))

import boundary_calls as bc  # noqa: E402
import fuzz_python_boundary as fuzz  # noqa: E402
import hostile_values as hv  # noqa: E402
import leak_check  # noqa: E402

VALID = bc.valid_calls()
FAILING = bc.failing_calls(VALID)

# The address sanitizer keeps freed memory in quarantine and serves malloc
# itself, so resident size grows and malloc's counts stay empty without any
# leak; under it only Python's own allocated blocks tell.
SANITIZED = "libasan" in os.environ.get("LD_PRELOAD", "")


@pytest.mark.parametrize("name", bc.NAMES)
def test_fixture_arguments_pass_and_fail(name):
    for args in VALID[name]:
        bc.function(name)(*args)
    for args in FAILING[name]:
        with pytest.raises((ValueError, TypeError, OverflowError, KeyboardInterrupt)):
            bc.function(name)(*args)


def test_short_fuzz_run_finds_nothing():
    hv.set_recursion_limit()
    fuzzer = fuzz.Fuzzer()
    fuzzer.run(range(300))
    assert fuzzer.findings == {}
    assert len(fuzzer.calls) >= 50


@pytest.mark.parametrize("name", bc.NAMES)
def test_no_leak_over_two_thousand_calls(name):
    for rows, failing in ((VALID[name], False), (FAILING[name], True)):
        # A passing alpha check takes milliseconds: fewer calls, still
        # enough for a block a call to show.
        calls = 100 if name.startswith("alpha_check") and not failing else 2000
        growth, _, _, _ = leak_check.check(name, rows, calls, failing, warm_up=calls // 10)
        if SANITIZED:
            growth = (0, 0, growth[2])
        assert not leak_check.leaked(growth), (name, failing, growth)


# --- findings -----------------------------------------------------------


class LoudError(Exception):
    """An error whose text is a KeyboardInterrupt."""

    def __str__(self):
        raise KeyboardInterrupt("from __str__")


class LoudTypeError(TypeError):
    def __str__(self):
        raise KeyboardInterrupt("from __str__")


class LoudMapping(collections.abc.Mapping):
    def __getitem__(self, key):
        raise LoudError()

    def __iter__(self):
        return iter(["role"])

    def __len__(self):
        return 1


class LoudClass:
    """isinstance() asks for __class__, which raises."""

    @property
    def __class__(self):
        raise KeyboardInterrupt("from __class__")


class LoudIndex:
    def __index__(self):
        raise LoudTypeError()


class LoudMeta(type):
    """Asking the class whether it is a dataclass raises."""

    def __getattr__(cls, name):
        if name.startswith("__dataclass"):
            raise KeyboardInterrupt("from the metaclass")
        raise AttributeError(name)


class LoudType(metaclass=LoudMeta):
    pass


@pytest.mark.parametrize(
    "call",
    [
        lambda: q.prompt_id([LoudMapping()]),
        lambda: q.vector_completion_chunk_normalized({**q.generate_vector_completion_chunk(1), "id": LoudClass()}),
        lambda: q.generate_agent_completion_chunk(LoudIndex()),
        lambda: q.prompt_id([LoudType()]),
        lambda: testing.compact_json({"a": LoudType()}),
    ],
    ids=["mapping-item", "string-field", "seed", "class-attribute", "class-attribute-in-json"],
)
def test_keyboard_interrupt_raised_while_describing_a_failure_propagates(call):
    with pytest.raises(KeyboardInterrupt):
        call()
