#!/bin/bash
# The position index of native databases, in one run:
# - a family of FAMILY games (pgngen) made by dbtool import, which writes
#   its index from scratch (time and peak memory);
# - three imports of 200 more games into it, each leaving the index
#   current (the index lists the games old and new, which the search of
#   the start position shows by answering from it at once);
# - ONLINE online-style games (pgngen --online: a clock and an evaluation
#   after every move) imported into a new family with its index, beside
#   pgn-extract reading the same file, taking turns so that both meet the
#   same load: the median of three runs each, with CPU time and peak memory.
# Not run by CI.
#
# usage: bench/dbimport/index_bench.sh [BUILD_DIR] [FAMILY] [ONLINE]
# (defaults: build, 400000, 100000)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build}
FAMILY=${2:-400000}
ONLINE=${3:-100000}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
EXTRACT=$(command -v pgn-extract || ls /usr/games/pgn-extract 2>/dev/null || true)
START="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"

# timed LABEL COMMAND...: one run; keeps its wall time, CPU time (user +
# system) and peak memory under LABEL, and its last line of output.
declare -A RUNS LAST
timed() {
    local label=$1
    shift
    /usr/bin/time -f "%e %U %S %M" -o "$WORK/time" "$@" > "$WORK/out" 2> /dev/null
    read -r wall user system memory < "$WORK/time"
    RUNS[$label]+="$wall $(echo "$user + $system" | bc) $memory|"
    LAST[$label]=$(tail -1 "$WORK/out" | tr -d '\n')
}

# Each run of a label, then the one of median wall time.
report() {
    local label=$1
    printf '%s' "${RUNS[$label]}" | tr '|' '\n' | sed '/^$/d' | while read -r wall cpu memory; do
        printf '  %-44s %7s s wall %7s s cpu %8s KB\n' "$label" "$wall" "$cpu" "$memory"
    done
    local median
    median=$(printf '%s' "${RUNS[$label]}" | tr '|' '\n' | sed '/^$/d' | sort -n | sed -n "$(( ($(printf '%s' "${RUNS[$label]}" | tr -cd '|' | wc -c) + 1) / 2 ))p")
    read -r wall cpu memory <<< "$median"
    printf '%-46s %7s s wall %7s s cpu %8s KB   (%s)\n' "$label" "$wall" "$cpu" "$memory" "${LAST[$label]}"
}

echo "load: $(uptime | sed 's/.*load average: //')"
"$BUILD/bin/pgngen" "$FAMILY" 11 "$WORK/family.pgn" > /dev/null
for part in 1 2 3; do
    "$BUILD/bin/pgngen" 200 $((11 + part)) "$WORK/add$part.pgn" > /dev/null
done
mkdir "$WORK/family"
timed "import $FAMILY games into a new family" "$BUILD/bin/dbtool" import "$WORK/family.pgn" "$WORK/family/f.krh"
report "import $FAMILY games into a new family"
for part in 1 2 3; do
    timed "import 200 games into the family" "$BUILD/bin/dbtool" import "$WORK/add$part.pgn" "$WORK/family/f.krh"
done
report "import 200 games into the family"
timed "position search (start position)" "$BUILD/bin/dbtool" position "$WORK/family/f.krh" "$START"
report "position search (start position)"
rm -rf "$WORK/family" "$WORK/family.pgn"

"$BUILD/bin/pgngen" "$ONLINE" 7 "$WORK/online.pgn" --online > /dev/null
echo "online source: $(du -h "$WORK/online.pgn" | cut -f1)"
for _ in 1 2 3; do
    rm -rf "$WORK/online" && mkdir "$WORK/online"
    timed "import $ONLINE online games with the index" "$BUILD/bin/dbtool" import "$WORK/online.pgn" \
        "$WORK/online/o.krh"
    [ -n "$EXTRACT" ] && timed "pgn-extract reading them" "$EXTRACT" -s -o /dev/null "$WORK/online.pgn"
done
report "import $ONLINE online games with the index"
[ -n "$EXTRACT" ] && report "pgn-extract reading them"
echo "load: $(uptime | sed 's/.*load average: //')"
exit 0
