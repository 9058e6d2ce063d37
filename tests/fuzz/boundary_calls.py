"""The module's fifty functions with valid and failing arguments, and the
rule that tells a clean outcome of a call from a finding.

Valid arguments come from the module's own random generators and from the
pytest fixtures (tests/python), so that they follow the fixtures as those
change. Failing arguments are the valid ones with one field broken.
"""
import copy
import os
import sys

import quorum_core as q

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))

import hostile_values as hv  # noqa: E402
import test_agent as agent_fx  # noqa: E402
import test_alpha_checks as alpha_fx  # noqa: E402
import test_check_fields as fields_fx  # noqa: E402
import test_functions as function_fx  # noqa: E402
import test_swarm as swarm_fx  # noqa: E402

FAMILIES = [
    "agent_completion", "vector_completion", "function_execution", "function_invention",
    "function_invention_recursive", "function_profile_computation", "laboratory_execution",
]

# Outcomes every function may end with; a user exception may also come back
# unchanged (see outcome()).
CLEAN = (ValueError, TypeError, OverflowError, MemoryError, RecursionError)

MESSAGES = [
    {"role": "system", "content": "be brief"},
    {"role": "user", "content": [{"type": "text", "text": "hi"},
                                 {"type": "image_url", "image_url": {"url": "u", "detail": "low"}}]},
    {"role": "assistant", "content": "ok", "tool_calls": [
        {"id": "c", "type": "function", "function": {"name": "f", "arguments": "{}"}}]},
]


def _vector_function():
    jp, star = function_fx.jp, function_fx.star
    return function_fx.remote_vector(
        function_fx.scalar_task(),
        function_fx.completion_task([{"role": "user", "content": jp("input.items[0]")}],
                                    star("input['items'][:2]")),
        function_fx.scalar_task(map=jp("input.n"), input=star("input['items'][map]")),
    )


def _chunks(family, seeds=(1, 2, 3)):
    gen = getattr(q, "generate_%s_chunk" % family)
    return [gen(s) for s in seeds]


def valid_calls():
    """{name: [args, ...]} with at least one valid argument tuple for each of
    the fifty functions."""
    calls = {
        "validate_agent": [(agent_fx.MOCK,), (agent_fx.OPENROUTER,), (agent_fx.CODEX,),
                           ({**agent_fx.OPENROUTER, "suffix_messages": MESSAGES[:2], "stop": ["a"],
                             "logit_bias": {"5": 1}, "temperature": 1.5},)],
        "validate_swarm": [
            ({"agents": [swarm_fx.A, {**swarm_fx.B, "count": 2}], "weights": [1, 0.5]}, None),
            ({"agents": [swarm_fx.A, swarm_fx.REF]}, {swarm_fx.KEY: {"description": "s", **swarm_fx.A}}),
        ],
        "prompt_id": [(MESSAGES,), ([{"role": "user", "content": "x"}],)],
        "vector_response_id": [("abc",), (MESSAGES[1]["content"],)],
        "check_vector_fields": [(fields_fx.vector_fields(),)],
        "check_scalar_fields": [({"input_schema": {"type": "boolean"}},),
                                ({"input_schema": {"anyOf": [{"type": "string"}, {"type": "file"}]}},)],
        "alpha_check_leaf_scalar_function": [(alpha_fx.scalar_leaf(),)],
        "alpha_check_branch_scalar_function": [(alpha_fx.scalar_branch(), None),
                                               (alpha_fx.scalar_branch(), alpha_fx.CHILDREN)],
        "alpha_check_leaf_vector_function": [(alpha_fx.vector_leaf(),)],
        # One task: a check's cost grows with the tasks it compiles.
        "alpha_check_branch_vector_function": [
            (alpha_fx.vector_branch([alpha_fx.VECTOR_CALL]), {"mock/ranker": alpha_fx.vector_leaf()})],
    }
    vector = _vector_function()
    scalar = function_fx.remote_scalar(function_fx.scalar_task())
    for name in ("validate_function_input", "compile_function_tasks", "compile_function_output_length",
                 "compile_function_input_split"):
        calls[name] = [(vector, function_fx.INPUT), (scalar, function_fx.INPUT)]
    calls["compile_function_input_merge"] = [(vector, [{"items": ["a"]}, {"items": ["b"]}]),
                                             (scalar, [function_fx.INPUT])]
    for family in FAMILIES:
        chunks = _chunks(family)
        unary = [getattr(q, "%s_chunk_to_unary" % family)(c) for c in chunks]
        calls["generate_%s_chunk" % family] = [(1,), (2 ** 63 - 1,), (-5,)]
        calls["%s_chunk_merged" % family] = [(chunks[0], chunks[1]), (chunks[2], chunks[2])]
        calls["%s_chunk_normalized" % family] = [(c,) for c in chunks]
        calls["%s_chunk_to_unary" % family] = [(c,) for c in chunks]
        calls["normalize_%s_for_tests" % family] = [(u,) for u in unary]
    return calls


class Raises:
    """An object whose every hook raises a new `exc` (no record kept, so
    that a leak check can call with it many times)."""

    def __init__(self, exc):
        self._exc = exc

    def _raise(self, *args):
        raise self._exc("raised by a hook")

    __bool__ = __index__ = __float__ = __len__ = __iter__ = __getitem__ = __str__ = _raise


def failing_calls(valid):
    """{name: [args, ...]}: arguments each function refuses, one field
    broken: of the wrong type, after the others were read; or holding an
    object whose hooks raise ValueError, or KeyboardInterrupt (which must
    propagate)."""
    calls = {}
    for name, rows in valid.items():
        if name.startswith("generate_"):
            calls[name] = [("seed",), (2 ** 64,), (Raises(ValueError),), (Raises(KeyboardInterrupt),)]
            continue
        out = []
        for args in rows:
            for bad in ([{"bad": object()}], Raises(ValueError), Raises(KeyboardInterrupt)):
                first = copy.deepcopy(args[0])
                if isinstance(first, dict):
                    keys = list(first)
                    first[keys[-1] if isinstance(bad, list) else keys[len(keys) // 2]] = bad
                elif isinstance(first, list):
                    first = first + [{"role": 5} if isinstance(bad, list) else bad]
                else:
                    first = [{"type": "nope"}] if isinstance(bad, list) else bad
                out.append((first,) + tuple(args[1:]))
        calls[name] = out
    return calls


NAMES = sorted(valid_calls())
assert len(NAMES) == 50, NAMES


def function(name):
    return getattr(q, name)


def reentering_functions():
    """Functions that a hostile object calls back into the module with."""
    return [q.prompt_id, q.vector_response_id, q.validate_agent,
            lambda v: q.compile_function_tasks(v, v), lambda v: q.agent_completion_chunk_merged(v, v)]


class Finding(Exception):
    pass


def outcome(call):
    """Runs call(); returns None, or the exception it ended with when that
    exception is a clean one. Raises Finding otherwise: an undocumented
    exception, or a BaseException raised by user code that did not come back
    unchanged (a swallowed KeyboardInterrupt)."""
    del hv.RAISED[:]
    try:
        call()
    except BaseException as e:  # noqa: B902 - sorting every outcome is the point
        user_base = hv.user_base_exceptions()
        if any(e is u for u in hv.RAISED):
            # Propagated unchanged. An ordinary Exception from user code
            # may, a BaseException must.
            if not isinstance(e, Exception) or user_base == []:
                return e
        if user_base:
            raise Finding("%s raised by user code came back as %s: %r"
                          % (type(user_base[0]).__name__, type(e).__name__, e)) from e
        if isinstance(e, CLEAN):
            return e
        raise Finding("undocumented exception %s: %r" % (type(e).__name__, e)) from e
    user_base = hv.user_base_exceptions()
    if user_base:
        raise Finding("%s raised by user code was swallowed" % type(user_base[0]).__name__)
    return None
