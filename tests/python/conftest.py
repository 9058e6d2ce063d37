import os
import sys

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


# The sanitizer build runs with the sanitizers' runtime preloaded and takes
# several times longer for everything; timed checks allow for it there.
SANITIZED = "libasan" in os.environ.get("LD_PRELOAD", "")


@pytest.fixture
def time_limit():
    """The seconds a timed check may take, given its bound on a normal build."""
    return lambda seconds: seconds * (4 if SANITIZED else 1)
