#!/usr/bin/env bash
# Builds the module, the C++ suites and the test-only module once, in one
# CMake build, and runs every suite against that build: pytest imports
# quorum_core and quorum_core_testing from the build folder, so nothing is
# built a second time for pip. Everything the suites use is installed into
# build/venv (scripts/venv.sh), never into the interpreter itself.
#
# Usage: scripts/test.sh [release|sanitize]
#   release   (default) the optimised build, in build/release, the folder
#             `pip install .` builds in: whichever runs second compiles only
#             what the other lacks. Also checks the type stubs against the
#             module built.
#   sanitize  everything built with AddressSanitizer and UBSan, in
#             build/sanitize; the first report ends the test that made it,
#             so any report fails the run.
# QUORUM_JOBS sets the build's parallel jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-release}
jobs=${QUORUM_JOBS:-$(nproc 2>/dev/null || echo 2)}
case "$mode" in
  release) build="$root/build/release"; sanitize=OFF ;;
  sanitize) build="$root/build/sanitize"; sanitize=ON ;;
  *) echo "usage: $0 [release|sanitize]" >&2; exit 2 ;;
esac
source "$root/scripts/venv.sh"

# The test dependencies: pytest, the peers the suites compare against, mypy
# for the stubs; CMake and Ninja for the build.
"$py" -m pip install --quiet pytest xxhash jmespath starlark-pyo3 mypy "cmake>=3.25" ninja

# The CMake and Ninja that pip installed, whatever else is on PATH.
bin=$("$py" -c 'import cmake; print(cmake.CMAKE_BIN_DIR)')
ninja_bin=$("$py" -c 'import ninja, os; print(os.path.join(ninja.BIN_DIR, "ninja"))')
"$bin/cmake" -S "$root" -B "$build" -G Ninja -DCMAKE_MAKE_PROGRAM="$ninja_bin" \
  -DPython_EXECUTABLE="$py" -DQUORUM_TESTING=ON \
  -DQUORUM_SANITIZE="$sanitize" -DCMAKE_BUILD_TYPE=Release >/dev/null
"$bin/cmake" --build "$build" -j "$jobs"

preload=()
if [ "$sanitize" = ON ]; then
  # Every report aborts the process (UBSan's are fatal as built, with
  # -fno-sanitize-recover), so a report fails the test binary or pytest.
  export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  # The interpreter is not built with the sanitizers: their runtimes must be
  # loaded before it. It keeps what it allocated until the process ends, so
  # leak detection stays on for the C++ suites only.
  preload=(env "LD_PRELOAD=$(g++ -print-file-name=libasan.so) $(g++ -print-file-name=libubsan.so)"
           "ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0")
fi

status=0
(cd "$build" && "$bin/ctest" --output-on-failure -j "$jobs") || status=1
(cd "$root" && PYTHONPATH="$build/python_module${PYTHONPATH:+:$PYTHONPATH}" \
  QUORUM_TESTING_MODULE_DIR="$build/testing_module" "${preload[@]}" "$py" -m pytest -q tests/python) || status=1
if [ "$sanitize" = OFF ]; then
  # The stubs against the module just built, then a typed client of them.
  export MYPY_CACHE_DIR="$build/mypy_cache"
  (cd "$root" && PYTHONPATH="$build/python_module" MYPYPATH="$root/python_module" \
    "$py" -m mypy.stubtest quorum_core --allowlist tests/typing/stubtest_allowlist.txt) || status=1
  (cd "$root" && MYPYPATH="$root/python_module" "$py" -m mypy --strict tests/typing/client.py) || status=1
fi
exit $status
