#!/usr/bin/env bash
# Installs the test dependencies, builds and installs the module, builds the
# C++ suites and the test-only module, and runs every suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/tests"
jobs=$(nproc 2>/dev/null || echo 2)

python3 -m pip install --quiet pytest xxhash jmespath starlark-pyo3
python3 -m pip install --quiet "$root"

cmake -S "$root" -B "$build" -G Ninja -DQUORUM_TESTING=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$jobs"

status=0
(cd "$build" && ctest --output-on-failure -j "$jobs") || status=1
# pytest imports the installed quorum_core and the freshly built testing module.
(cd "$root" && QUORUM_TESTING_MODULE_DIR="$build/testing_module" \
  python3 -m pytest -q tests/python) || status=1
exit $status
