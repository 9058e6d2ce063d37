import os
import sys

# The test-only module is built beside the C++ suites, never installed.
_testing_dir = os.environ.get("QUORUM_TESTING_MODULE_DIR")
if _testing_dir:
    sys.path.insert(0, _testing_dir)
