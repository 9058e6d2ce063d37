"""Ctrl-C during a long call ends it with KeyboardInterrupt within a fraction
of a second; the next call works as usual."""
import os
import signal
import subprocess
import time

import pytest
import quorum_core as q
import quorum_core_testing as t

COUNTING = ("def f():\n  s = 'ab' * 100000\n  n = 0\n  for i in range(100000):\n"
            "    n += s.count('b')\n  return n\nf()")
SHARED_DOC = {"a": [{"b": [{"c": 1}] * 1000}] * 1000}


def lab_chunk(lo, hi):
    entries = [{"index": i, "agent_index": 0, "id": "ac", "created": 1, "messages": [],
                "object": "agent.completion.chunk", "upstream": "mock"} for i in range(lo, hi)]
    return {"id": "lab", "builders": [], "evaluations": entries, "created": 10,
            "object": "laboratory.execution.chunk"}


def compile_counting():
    function = {"type": "scalar.function", "input_schema": {"type": "integer"},
                "tasks": [{"type": "vector.completion", "messages": [],
                           "responses": {"$starlark": COUNTING + " and []"},
                           "output": {"$jmespath": "0"}}]}
    return q.compile_function_tasks(function, 1)


# Each takes 0.3 to 0.6 s uninterrupted on a normal build.
LONG_CALLS = {
    "evaluation": lambda: t.starlark_eval(COUNTING),
    "search": lambda: t.jmespath_search("a[*].b[*].c", SHARED_DOC),
    "merge": lambda: q.laboratory_execution_chunk_merged(lab_chunk(0, 100_000),
                                                         lab_chunk(50_000, 150_000)),
    "compilation": compile_counting,
    "read in place": lambda: q.vector_response_id(
        [{"type": "text", "text": "x"} for _ in range(500_000)]),
    "read and write": lambda: q.laboratory_execution_chunk_normalized(lab_chunk(0, 150_000)),
}


def raise_interrupt(*_):
    raise KeyboardInterrupt


@pytest.fixture
def alarm_interrupts():
    old = signal.signal(signal.SIGALRM, raise_interrupt)
    yield
    signal.setitimer(signal.ITIMER_REAL, 0)
    signal.signal(signal.SIGALRM, old)


@pytest.fixture
def sigint_raises():
    """SIGINT raises KeyboardInterrupt, as in an interpreter started from a
    terminal: one started in the background inherits SIGINT ignored."""
    old = signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    signal.signal(signal.SIGINT, old)


def sigint_after(seconds):
    """Sends this process SIGINT from outside after `seconds`: the call holds
    the interpreter lock, so no thread of ours could send it in time."""
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    return subprocess.Popen(["sh", "-c", f"sleep {seconds}; kill -INT {os.getpid()}"], env=env)


@pytest.mark.parametrize("name", LONG_CALLS)
def test_a_signal_handler_raising_ends_the_call(name, alarm_interrupts, time_limit):
    call = LONG_CALLS[name]
    signal.setitimer(signal.ITIMER_REAL, 0.02)
    start = time.perf_counter()
    with pytest.raises(KeyboardInterrupt):
        call()
    assert time.perf_counter() - start < 0.02 + time_limit(0.15)
    assert q.prompt_id([{"role": "user", "content": "hi"}]) == q.prompt_id(
        [{"role": "user", "content": "hi"}])


@pytest.mark.parametrize("name", ["read in place", "read and write", "evaluation", "merge"])
def test_sigint_ends_the_call(name, sigint_raises, time_limit):
    call = LONG_CALLS[name]
    killer = sigint_after(0.05)
    start = time.perf_counter()
    try:
        with pytest.raises(KeyboardInterrupt):
            call()
        elapsed = time.perf_counter() - start
    finally:
        killer.wait()
    assert elapsed < 0.05 + time_limit(0.2)
    assert q.vector_response_id("abc") == "2i2FvagGmaIDAKQIqMURJk"
