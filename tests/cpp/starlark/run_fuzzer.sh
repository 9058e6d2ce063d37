#!/bin/sh
# Builds the Starlark libFuzzer target with clang (ASan + UBSan) and runs it.
# Usage: run_fuzzer.sh [seconds] [build dir]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
seconds=${1:-600}
out=${2:-/tmp/starlark-fuzz}
mkdir -p "$out/corpus"
# std::source_location needs clang 15 or later.
cxx=${FUZZ_CXX:-$(command -v clang++-16 || command -v clang++-15 || echo clang++)}
flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$root"
# The JSON conversions (convert.cpp) are left out: lib/json's header does not
# compile with clang; they are covered by the unit tests.
sources=$(ls "$root"/lib/starlark/*.cpp "$root"/lib/base/*.cpp | grep -v '/convert.cpp$')
$cxx $flags $sources "$here/fuzz_eval.cpp" -lgmp -o "$out/fuzz_eval"
# Seeds: a few typical programs and the conformance scripts' chunks.
i=0
for f in "$root/tests/data/starlark/bazelbuild-starlark"/*/*.star; do
  i=$((i + 1))
  cp "$f" "$out/corpus/seed$i.star"
done
printf 'def f(x, *a, k=1, **kw):\n  return [y * 2 for y in a if y] + [k]\nf(1, 2, 3)\n' > "$out/corpus/def.star"
printf '{k: v for k, v in zip("abc".elems(), range(3))}\n' > "$out/corpus/dict.star"
printf 'x = input["xs"]\nsum([v for v in x if v != None]) + round(2.5) + abs(-1)\n' > "$out/corpus/input.star"
printf '"%%s %%d %%r" %% ("a", 1 << 70, [1.5, None])\n' > "$out/corpus/fmt.star"
exec "$out/fuzz_eval" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$out/corpus"
