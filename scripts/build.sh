#!/usr/bin/env bash
# Installs what is needed and makes an optimised build in build/: the program,
# the developer tools and the benchmarks land in build/bin/. With --program
# only what the program folder needs is built (the program, the libraries and
# engines it loads, its resources and the opening books the build makes from
# the ECO tables): scripts/run.sh does that.
# The test build (scripts/test.sh) lives in build/test/ and the fuzz build in
# build/fuzz/, so switching between them rebuilds nothing.
# JOBS=N limits the build's parallel jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
target=all
if [ "${1:-}" = --program ]; then target=program_folder; fi
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALVORN_SANITIZE=OFF -DTALVORN_WERROR=OFF
cmake --build build -j "${JOBS:-$(nproc)}" --target "$target"
