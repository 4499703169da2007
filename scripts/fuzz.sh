#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build/fuzz/ and runs one of
# them:  scripts/fuzz.sh TARGET [SECONDS [LIBFUZZER OPTIONS...]]
# (scripts/fuzz.sh lists the targets; -len_control=0 tries long inputs at once)
# JOBS=N limits the build's parallel jobs (default: all cores). Inputs run up
# to 64 KiB (scans that are slow only on long inputs show there), and every
# sanitizer report aborts the run, so undefined behaviour is a finding.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVORN_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS=-fno-sanitize-recover=all -DCMAKE_CXX_FLAGS=-fno-sanitize-recover=all >/dev/null
jobs=${JOBS:-$(nproc)}
if [ $# -lt 1 ]; then
  cmake --build build/fuzz -j "$jobs"
  ls build/fuzz/bin | sed -n 's/^fuzz_//p'
  exit 0
fi
target=$1
cmake --build build/fuzz -j "$jobs" --target fuzz_"$target"
seconds=${2:-60}
shift $(( $# < 2 ? $# : 2 ))
corpus=build/fuzz/corpus/$target
mkdir -p "$corpus"
exec build/fuzz/bin/fuzz_"$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 "$@" "$corpus"
