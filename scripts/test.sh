#!/usr/bin/env bash
# Installs what is needed, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer into build/, and runs every test.
# Extra arguments go to ctest (e.g. -L core).
# Without a display (CI) the GUI tests run on a virtual one started here.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVORN_SANITIZE=ON -DTALVORN_WERROR=ON
cmake --build build -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
source scripts/virtual-display.sh
ctest --test-dir build --output-on-failure -j "$jobs" "$@"
