#!/usr/bin/env bash
# Installs what is needed and makes an optimised build in build/: the program,
# the developer tools and the benchmarks land in build/bin/. The test build
# (scripts/test.sh) lives in build/test/ and the fuzz build in build/fuzz/, so
# switching between them rebuilds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALVORN_SANITIZE=OFF -DTALVORN_WERROR=OFF
cmake --build build -j "$(nproc)"
