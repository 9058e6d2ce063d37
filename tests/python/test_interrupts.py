"""Ctrl-C during a long call ends it with KeyboardInterrupt within a fraction
of a second of work; the next call works as usual.

The latency is the CPU time the call spends after the signal: a loaded
machine may set the process aside for a while, but the call must not work on
once the signal is there."""
import os
import signal
import subprocess
import sys
import time

import pytest
import quorum_core as q
import quorum_core_testing as t
from conftest import check_cpu_time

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


# Each takes 0.3 to 0.6 s of CPU time uninterrupted on a normal build.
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
def cpu_timer_interrupts():
    """SIGPROF, sent when the process has spent the CPU time set by
    setitimer(ITIMER_PROF), raises KeyboardInterrupt."""
    old = signal.signal(signal.SIGPROF, raise_interrupt)
    yield
    signal.setitimer(signal.ITIMER_PROF, 0)
    signal.signal(signal.SIGPROF, old)


@pytest.fixture
def sigint_raises():
    """SIGINT raises KeyboardInterrupt, as in an interpreter started from a
    terminal: one started in the background inherits SIGINT ignored."""
    old = signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    signal.signal(signal.SIGINT, old)


# The CPU time the calls may spend after the signal reaches the process: they
# poll about every millisecond of work.
LATENCY = 0.1

# Run in a child: once the process whose id is the first argument has spent
# the second argument's CPU seconds (as /proc counts them), sends it SIGINT
# and prints the CPU seconds it had spent by then.
KILLER = """
import os, signal, sys, time
pid, at = int(sys.argv[1]), float(sys.argv[2])
ticks = os.sysconf("SC_CLK_TCK")
def cpu():
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks
while cpu() < at:
    time.sleep(0.002)
spent = cpu()
os.kill(pid, signal.SIGINT)
print(spent)
"""


def own_cpu():
    """This process's CPU seconds, counted as the killer counts them."""
    with open("/proc/self/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def sigint_after(cpu_seconds):
    """Sends this process SIGINT from outside once it has spent `cpu_seconds`
    more CPU time: the call holds the interpreter lock, so no thread of ours
    could send it in time."""
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    return subprocess.Popen(
        [sys.executable, "-c", KILLER, str(os.getpid()), str(own_cpu() + cpu_seconds)],
        env=env, stdout=subprocess.PIPE, text=True)


@pytest.mark.parametrize("name", LONG_CALLS)
def test_a_signal_handler_raising_ends_the_call(name, cpu_timer_interrupts):
    call = LONG_CALLS[name]
    start = time.process_time()
    signal.setitimer(signal.ITIMER_PROF, 0.02)
    with pytest.raises(KeyboardInterrupt):
        call()
    check_cpu_time(time.process_time() - start - 0.02, LATENCY)
    assert q.prompt_id([{"role": "user", "content": "hi"}]) == q.prompt_id(
        [{"role": "user", "content": "hi"}])


@pytest.mark.parametrize("name", ["read in place", "read and write", "evaluation", "merge"])
def test_sigint_ends_the_call(name, sigint_raises):
    call = LONG_CALLS[name]
    killer = sigint_after(0.05)
    try:
        with pytest.raises(KeyboardInterrupt):
            call()
        end = own_cpu()
        sent_at = float(killer.communicate()[0])
    finally:
        # A call that ended first leaves the killer waiting for CPU time.
        if killer.poll() is None:
            killer.kill()
            killer.wait()
    # /proc counts in ticks of 10 ms: two of them on top.
    check_cpu_time(end - sent_at, LATENCY + 0.02)
    assert q.vector_response_id("abc") == "2i2FvagGmaIDAKQIqMURJk"
