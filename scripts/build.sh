#!/usr/bin/env bash
# Installs what is needed and makes an optimised build in build/: the program,
# the developer tools and the benchmarks land in build/bin/. With --program
# only what the program folder needs is built (the program, the libraries and
# engines it loads, its resources and books): scripts/run.sh does that.
# The test build (scripts/test.sh) lives in build/test/ and the fuzz build in
# build/fuzz/, so switching between them rebuilds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
target=all
if [ "${1:-}" = --program ]; then target=program_folder; fi
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALVORN_SANITIZE=OFF -DTALVORN_WERROR=OFF
cmake --build build -j "$(nproc)" --target "$target"
# The Quendra engine's own opening book, built from the masters' games when
# they are present (without them the engine plays without a book); made again
# only when the games or the builder are newer than the book.
masters=../shared/data/pgn/masters.pgn
# Quendra 13's book and Quendra 12.1's (same format and position keys).
for book in build/bin/Engines/Quendra12.1.qcs build/bin/Engines/Q1206SPBook.qcs; do
  if [ -f "$masters" ] && { [ ! -f "$book" ] || [ "$masters" -nt "$book" ] || [ build/bin/quendra-book -nt "$book" ]; }; then
    build/bin/quendra-book build "$masters" "$book"
  fi
done
