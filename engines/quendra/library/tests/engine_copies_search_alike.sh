#!/usr/bin/env bash
# The generic engine and its x86-64-v3 copy must search the same tree: runs
# the bench of both and compares their node counts.
# Usage: engine_copies_search_alike.sh ENGINE_UCI GENERIC_LIBRARY V3_LIBRARY
set -euo pipefail
engine_uci=$1 generic=$2 v3=$3
if ! grep -qw avx2 /proc/cpuinfo || ! grep -qw bmi2 /proc/cpuinfo; then
  echo "this processor cannot run the x86-64-v3 copy: skipped"
  exit 77
fi
nodes() { printf 'bench 5\nquit\n' | "$engine_uci" "$1" | awk '/^Nodes searched/{print $3}'; }
a=$(nodes "$generic")
b=$(nodes "$v3")
echo "generic: $a nodes, x86-64-v3: $b nodes"
[ -n "$a" ] && [ "$a" = "$b" ]
