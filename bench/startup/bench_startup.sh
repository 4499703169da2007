#!/usr/bin/env bash
# Start-up benchmark: runs `talvorn --startup-report` and the bare wx frame
# ten times each (a virtual display is started when none is set) and prints
# the median time to the first paint and the median resident memory after
# the first idle.  Usage: build/bin/bench_startup [RUNS]
set -euo pipefail
bin=$(cd "$(dirname "$0")" && pwd)
runs=${1:-10}
if [ -z "${DISPLAY:-}" ]; then
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true; rm -f "$display_file"' EXIT
  for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$display_file")"
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
work=$(mktemp -d)
trap 'rm -rf "$work"; kill ${xvfb:-} 2>/dev/null || true' EXIT
cp -r "$bin"/Fonts "$bin"/registry.txt "$bin"/talvorn "$work"/ 2>/dev/null || true
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

median() { sort -n | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }
measure() {
  local name=$1; shift
  : >"$work/times"; : >"$work/memory"
  for _ in $(seq "$runs"); do
    rm -f "$work/kr.cfg"
    "$@" >"$work/out" 2>/dev/null || true
    awk '/^first-paint-ms/ {print $2}' "$work/out" >>"$work/times"
    awk '/^vmrss-kb/ {print $2}' "$work/out" >>"$work/memory"
  done
  printf '%-12s first paint median %8.1f ms   resident median %8d KiB   (%d runs)\n' "$name" \
    "$(median <"$work/times")" "$(median <"$work/memory")" "$(wc -l <"$work/times")"
}
measure talvorn "$work/talvorn" --startup-report
measure bare-frame "$bin/bench_bare_frame"
