#!/usr/bin/env bash
# Installs the test dependencies, builds and installs the module, builds the
# C++ suites and the test-only module, and runs every suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/tests"
jobs=$(nproc 2>/dev/null || echo 2)

python3 -m pip install --quiet pytest xxhash jmespath starlark-pyo3 "cmake>=3.26" ninja
python3 -m pip install --quiet "$root"

# The CMake and Ninja that pip installed, whatever else is on PATH.
bin=$(python3 -c 'import cmake, os; print(cmake.CMAKE_BIN_DIR)')
ninja_bin=$(python3 -c 'import ninja, os; print(os.path.join(ninja.BIN_DIR, "ninja"))')
"$bin/cmake" -S "$root" -B "$build" -G Ninja -DCMAKE_MAKE_PROGRAM="$ninja_bin" \
  -DQUORUM_TESTING=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
"$bin/cmake" --build "$build" -j "$jobs"

status=0
(cd "$build" && "$bin/ctest" --output-on-failure -j "$jobs") || status=1
# pytest imports the installed quorum_core and the freshly built testing module.
(cd "$root" && QUORUM_TESTING_MODULE_DIR="$build/testing_module" \
  python3 -m pytest -q tests/python) || status=1
exit $status
