#!/usr/bin/env bash
# Builds the module, the C++ suites and the test-only module once, in one
# CMake build, and runs every suite against that build: pytest imports
# quorum_core and quorum_core_testing from the build folder, so nothing is
# built a second time for pip. Installs only what the suites use.
# QUORUM_JOBS sets the build's parallel jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/tests"
jobs=${QUORUM_JOBS:-$(nproc 2>/dev/null || echo 2)}

# pytest and the two peers the suites compare against; CMake and Ninja for the build.
python3 -m pip install --quiet pytest xxhash jmespath "cmake>=3.26" ninja

# The CMake and Ninja that pip installed, whatever else is on PATH.
bin=$(python3 -c 'import cmake; print(cmake.CMAKE_BIN_DIR)')
ninja_bin=$(python3 -c 'import ninja, os; print(os.path.join(ninja.BIN_DIR, "ninja"))')
"$bin/cmake" -S "$root" -B "$build" -G Ninja -DCMAKE_MAKE_PROGRAM="$ninja_bin" \
  -DPython_EXECUTABLE="$(command -v python3)" -DQUORUM_TESTING=ON \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
"$bin/cmake" --build "$build" -j "$jobs"

status=0
(cd "$build" && "$bin/ctest" --output-on-failure -j "$jobs") || status=1
(cd "$root" && PYTHONPATH="$build/python_module${PYTHONPATH:+:$PYTHONPATH}" \
  QUORUM_TESTING_MODULE_DIR="$build/testing_module" python3 -m pytest -q tests/python) || status=1
exit $status
