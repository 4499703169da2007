#!/usr/bin/env bash
# Installs what is needed, builds the tests with AddressSanitizer,
# UndefinedBehaviorSanitizer and -Werror into build/test/, and runs every test.
# It builds only what the tests run: the tools (some tests run them), no benchmarks.
# Extra arguments go to ctest (e.g. -L core).
# Without a display (CI) the GUI tests run on a virtual one started here.
# JOBS=N limits the build's and the tests' parallel jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=${JOBS:-$(nproc)}
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVORN_SANITIZE=ON -DTALVORN_WERROR=ON \
  -DTALVORN_PCH=OFF -DTALVORN_TOOLS=ON -DTALVORN_BENCH=OFF
cmake --build build/test -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
source scripts/virtual-display.sh
ctest --test-dir build/test --output-on-failure -j "$jobs" "$@"
