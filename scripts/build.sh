#!/usr/bin/env bash
# Installs what is needed and makes an optimised build in build/: the program,
# the developer tools and the benchmarks land in build/bin/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALVORN_SANITIZE=OFF
cmake --build build -j "$(nproc)"
