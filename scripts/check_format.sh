#!/usr/bin/env bash
# Checks that every C++ file of the source tree is laid out as .clang-format
# says, with Debian 12's clang-format 14 (other versions lay some constructs
# out differently). Lists the files that differ and exits 1; with --fix it
# formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=$(command -v clang-format-14 || true)
if [ -z "$formatter" ]; then
  echo "check_format: clang-format-14 is not installed (scripts/setup.sh installs it)" >&2
  exit 2
fi

# The tree's own C++ files: git's list in a clone; in a tree exported
# without git (a release archive), every C++ file outside hidden folders and
# build folders (a folder with a CMakeCache.txt, or named build).
list_sources() {
  if command -v git >/dev/null && [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$PWD" ]; then
    git ls-files -z '*.cpp' '*.h'
  else
    find . -mindepth 1 -type d \( -name '.*' -o -name build -o -exec test -f '{}/CMakeCache.txt' \; \) -prune \
      -o -type f \( -name '*.cpp' -o -name '*.h' \) -printf '%P\0'
  fi
}

if [ "${1:-}" = --fix ]; then
  list_sources | xargs -0 -r -P "$(nproc)" -n 50 "$formatter" -i
  exit 0
fi
differing=$(list_sources | xargs -0 -r -P "$(nproc)" -n 50 "$formatter" --dry-run 2>&1 |
            sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$differing" ]; then
  echo "check_format: these files differ from .clang-format (scripts/check_format.sh --fix formats them):"
  echo "$differing"
  exit 1
fi
