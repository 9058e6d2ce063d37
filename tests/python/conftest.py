import contextlib
import os
import resource
import sys
import time

import pytest

# The test-only module is built beside the C++ suites, never installed.
_testing_dir = os.environ.get("QUORUM_TESTING_MODULE_DIR")
if _testing_dir:
    sys.path.insert(0, _testing_dir)

# The suites need the test-only module; a run without it fails, never skips.
try:
    import quorum_core_testing  # noqa: F401
except ImportError as missing:
    raise ImportError(
        "quorum_core_testing is not importable: build with -DQUORUM_TESTING=ON and set "
        "QUORUM_TESTING_MODULE_DIR to the build's testing_module folder"
    ) from missing


# A test file skipped whole (a missing peer or test data) fails the run: a
# suite that did not run must not read as passed.
_skipped_files = []


def pytest_collectreport(report):
    if report.skipped:
        _skipped_files.append((report.nodeid, str(report.longrepr[-1]) if report.longrepr else ""))


def pytest_terminal_summary(terminalreporter):
    for nodeid, reason in _skipped_files:
        terminalreporter.write_line("FAILED (skipped whole) %s: %s" % (nodeid, reason), red=True)


def pytest_sessionfinish(session):
    if _skipped_files and session.exitstatus == 0:
        session.exitstatus = 1


# The sanitizer build checks every access to memory: the same work takes
# several times the CPU time there. CPU_FACTOR is the largest ratio measured
# between the two builds' CPU times over the backstopped work of the Python
# and C++ suites (13, for calls of a tenth of a second or more), rounded up;
# the same as tests/cpp/cpu_time.hpp's.
SANITIZED = quorum_core_testing.sanitized()
CPU_FACTOR = 15 if SANITIZED else 1


def cpu_seconds():
    """The CPU time of this process (all its threads) and of the child
    processes it has waited for."""
    children = resource.getrusage(resource.RUSAGE_CHILDREN)
    return time.process_time() + children.ru_utime + children.ru_stime


@contextlib.contextmanager
def cpu_time_within(seconds):
    """A backstop to a bound proven by counts: the block's CPU time, in this
    process and in the children it waits for, stays under `seconds` on the
    optimised build (CPU_FACTOR times that on the sanitizer build). CPU time,
    not wall time: a busy machine delays the block but adds little to it, so
    `seconds` is a generous multiple of what the block takes alone."""
    start = cpu_seconds()
    yield
    spent = cpu_seconds() - start
    check_cpu_time(spent, seconds)


def check_cpu_time(spent, seconds):
    """Asserts that `spent` CPU seconds are within the backstop `seconds` (on
    the optimised build; CPU_FACTOR times that on the sanitizer build)."""
    assert spent < seconds * CPU_FACTOR, "%.2f s of CPU time, over %.2f s" % (
        spent, seconds * CPU_FACTOR)


@pytest.fixture
def cpu_within():
    """cpu_within(seconds): the context manager cpu_time_within."""
    return cpu_time_within
