#!/usr/bin/env bash
# Checks that every C++ file of the repository is laid out as .clang-format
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
if [ "${1:-}" = --fix ]; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 -P "$(nproc)" -n 50 "$formatter" -i
  exit 0
fi
differing=$(git ls-files -z '*.cpp' '*.h' | xargs -0 -P "$(nproc)" -n 50 "$formatter" --dry-run 2>&1 |
            sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$differing" ]; then
  echo "check_format: these files differ from .clang-format (scripts/check_format.sh --fix formats them):"
  echo "$differing"
  exit 1
fi
