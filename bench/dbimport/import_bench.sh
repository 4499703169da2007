#!/bin/bash
# Native database import and name search beside two peers, in one run:
# dbtool import of masters.pgn, of masters.pgn four times over and of games
# pgngen makes (also the peers' input), scid's importer (a tkscid script,
# when the scid package is installed) and pgn-extract (a full pass, and its
# -Tp player criterion beside the name search: bench_name_search in process
# when the benchmarks are built, dbtool find --player as a whole command).
# Imports: the median wall time of three runs (the tools take turns, so
# they meet the same load) with that run's CPU time and peak memory. Not
# run by CI.
#
# usage: bench/dbimport/import_bench.sh [BUILD_DIR] [GAMES] [PLAYER]
# (defaults: build-rel, 100000, Carlsen)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build-rel}
GAMES=${2:-100000}
PLAYER=${3:-Carlsen}
MASTERS=../shared/data/pgn/masters.pgn
[ -f "$MASTERS" ] || { echo "missing $MASTERS" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
TKSCID=$(command -v tkscid || ls /usr/games/tkscid 2>/dev/null || true)
EXTRACT=$(command -v pgn-extract || ls /usr/games/pgn-extract 2>/dev/null || true)

# timed LABEL PREPARE COMMAND...: one run after PREPARE; keeps its wall
# time, CPU time (user + system) and peak memory under LABEL.
declare -A RUNS
timed() {
    local label=$1 prepare=$2
    shift 2
    eval "$prepare"
    /usr/bin/time -f "%e %U %S %M" -o "$WORK/time" "$@" > "$WORK/out" 2> /dev/null
    read -r wall user system memory < "$WORK/time"
    RUNS[$label]+="$wall $(echo "$user + $system" | bc) $memory|"
    LAST[$label]=$(tail -1 "$WORK/out" | tr -d '\n')
}
declare -A LAST

# The run of median wall time of each label.
report() {
    local label=$1
    local median
    median=$(printf '%s' "${RUNS[$label]}" | tr '|' '\n' | sed '/^$/d' | sort -n | sed -n 2p)
    read -r wall cpu memory <<< "$median"
    printf '%-30s %7s s wall %7s s cpu %7s KB   (%s)\n' "$label" "$wall" "$cpu" "$memory" "${LAST[$label]}"
}

# Milliseconds of a command, median of three, after one warm-up run.
run_ms() {
    local name=$1
    shift
    "$@" > /dev/null 2>&1 || true
    local results=()
    for _ in 1 2 3; do
        local start=$EPOCHREALTIME
        "$@" > "$WORK/out" 2> /dev/null || true
        local stop=$EPOCHREALTIME
        results+=("$(echo "($stop - $start) * 1000" | bc)")
    done
    local median
    median=$(printf '%s\n' "${results[@]}" | sort -n | sed -n 2p)
    printf '%-34s %8.1f ms   (%s)\n' "$name" "$median" "$(tail -1 "$WORK/out" | tr -d '\n')"
}

echo "load: $(uptime | sed 's/.*load average: //')"
"$BUILD/bin/pgngen" "$GAMES" 1 "$WORK/generated.pgn" > /dev/null
cat "$MASTERS" "$MASTERS" "$MASTERS" "$MASTERS" > "$WORK/masters4.pgn"
cat > "$WORK/import.tcl" << 'TCL'
sc_base create [lindex $argv 0]
set db [sc_base current]
set result [sc_base import $db [lindex $argv 1]]
puts "games [lindex $result 0]"
sc_base close $db
exit
TCL

# The tools take turns within each round, so that they meet the same load.
for source in "$MASTERS" "$WORK/masters4.pgn" "$WORK/generated.pgn"; do
    name=$(basename "$source" .pgn)
    for _ in 1 2 3; do
        timed "dbtool import $name" "rm -rf $WORK/db && mkdir $WORK/db" \
            "$BUILD/bin/dbtool" import "$source" "$WORK/db/$name.krh"
        [ -n "$TKSCID" ] && timed "scid import $name" "rm -f $WORK/scid.*" \
            "$TKSCID" "$WORK/import.tcl" "$WORK/scid" "$source"
        [ -n "$EXTRACT" ] && timed "pgn-extract pass $name" ":" "$EXTRACT" -s -o /dev/null "$source"
    done
    report "dbtool import $name"
    [ -n "$TKSCID" ] && report "scid import $name"
    [ -n "$EXTRACT" ] && report "pgn-extract pass $name"
done

# Name searches on the databases the last import runs left.
rm -rf "$WORK/db" && mkdir "$WORK/db"
"$BUILD/bin/dbtool" import "$MASTERS" "$WORK/db/masters.krh" > /dev/null
"$BUILD/bin/dbtool" import "$WORK/generated.pgn" "$WORK/db/generated.krh" > /dev/null
search() {
    if [ -x "$BUILD/bin/bench_name_search" ]; then
        printf '%-34s %s\n' "name search $2" "$("$BUILD/bin/bench_name_search" "$1" "$2")"
    fi
}
search "$WORK/db/masters.krh" "$PLAYER"
run_ms "dbtool find --player $PLAYER" "$BUILD/bin/dbtool" find "$WORK/db/masters.krh" --player "$PLAYER"
run_ms "dbtool count (open only)" "$BUILD/bin/dbtool" count "$WORK/db/masters.krh"
[ -n "$EXTRACT" ] && run_ms "pgn-extract -Tp$PLAYER" "$EXTRACT" -s -Tp"$PLAYER" -o /dev/null "$MASTERS"
GENERATED_PLAYER=$(grep -m1 '^\[White ' "$WORK/generated.pgn" | sed 's/.*"\(.*\),.*/\1/')
search "$WORK/db/generated.krh" "$GENERATED_PLAYER"
run_ms "dbtool find --player $GENERATED_PLAYER ($GAMES)" \
    "$BUILD/bin/dbtool" find "$WORK/db/generated.krh" --player "$GENERATED_PLAYER"
run_ms "dbtool count ($GAMES, open only)" "$BUILD/bin/dbtool" count "$WORK/db/generated.krh"
[ -n "$EXTRACT" ] && run_ms "pgn-extract -Tp$GENERATED_PLAYER ($GAMES)" \
    "$EXTRACT" -s -Tp"$GENERATED_PLAYER" -o /dev/null "$WORK/generated.pgn"
exit 0
