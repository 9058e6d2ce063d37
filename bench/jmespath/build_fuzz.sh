#!/bin/sh
# Builds the libFuzzer target fuzz_jmespath.
#
# Usage: bench/jmespath/build_fuzz.sh [build-dir]   (default /tmp/fuzz-jmespath)
# Then:  <build-dir>/fuzz_jmespath -max_total_time=600 <build-dir>/corpus
#
# The engine and the target are built with clang (libFuzzer, ASan, UBSan);
# quorum_json and quorum_base come from an ordinary g++ build, linked through
# fuzz_shim/ (both compilers share libstdc++'s ABI). The target reads no JSON
# of its own, so only the scalar writers of quorum_json are needed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-/tmp/fuzz-jmespath}
clang=${CLANGXX:-clang++-16}
mkdir -p "$out/corpus"

cmake -S "$root" -B "$out/gcc" -G Ninja -DCMAKE_BUILD_TYPE=Release > "$out/cmake.log"
cmake --build "$out/gcc" --target quorum_json quorum_base -j4 > "$out/build.log"

srcs=""
for f in value literal error lexer parser runtime interpreter functions custom_functions expression; do
  srcs="$srcs $root/lib/jmespath/$f.cpp"
done
"$clang" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$here/fuzz_shim" -I"$root" $srcs "$here/fuzz_jmespath.cpp" \
  "$out/gcc/lib/json/libquorum_json.a" "$out/gcc/lib/base/libquorum_base.a" \
  -o "$out/fuzz_jmespath"

# Seed corpus: every expression of the compliance suite, one file each.
python3 - "$root/tests/data/jmespath" "$out/corpus" <<'PY'
import glob, json, os, sys
src, dst = sys.argv[1], sys.argv[2]
n = 0
for f in sorted(glob.glob(os.path.join(src, "*.json"))):
    for suite in json.load(open(f, encoding="utf-8")):
        for case in suite["cases"]:
            for doc in range(4):
                with open(os.path.join(dst, "seed%05d" % n), "wb") as out:
                    out.write(bytes([doc]) + case["expression"].encode("utf-8"))
                n += 1
print(n, "seeds")
PY
echo "built $out/fuzz_jmespath"
