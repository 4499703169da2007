#!/usr/bin/env bash
# Start-up benchmark: runs `talvorn --startup-report` from a copy of the
# program folder and the bare wx frame, back to back, RUNS times each (a
# virtual display is started when none is set), and prints the median time to
# the first paint and the median resident memory after the start-up's work.
# The bare frame runs twice: as it is, and with GDK's GL set-up off as the
# program itself has it, which is the like-for-like comparison.
#   Usage: build/bin/bench_startup [RUNS]
set -euo pipefail
bin=$(cd "$(dirname "$0")" && pwd)
runs=${1:-10}
if [ -z "${DISPLAY:-}" ]; then
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$display_file")"
  rm -f "$display_file"
fi
# Without a session bus the accessibility bridge cannot reach its bus; GTK
# would only try to start one and give up. A desktop session has the bus and
# keeps the bridge.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  export NO_AT_BRIDGE=1
  echo "no session bus: accessibility bridge off (NO_AT_BRIDGE=1) for both programs"
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
work=$(mktemp -d)
trap 'rm -rf "$work"; kill ${xvfb:-} 2>/dev/null || true' EXIT
# The whole program folder: resource library, textures, engine, font. Mode
# 700: the program writes its settings there, even when run by root.
mkdir -m 700 "$work/program"
cp -r "$bin"/. "$work/program"/
rm -f "$work/program/kr.cfg"
export XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data"
mkdir -m 700 "$XDG_RUNTIME_DIR"

median() { sort -n | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }
run() {
  local name=$1; shift
  rm -f "$work/program/kr.cfg"
  "$@" >"$work/out" 2>/dev/null || true
  awk '/^first-paint-ms/ {print $2}' "$work/out" >>"$work/$name.times"
  awk '/^vmrss-kb/ {print $2}' "$work/out" >>"$work/$name.memory"
}
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for _ in $(seq "$runs"); do
  run talvorn "$work/program/talvorn" --startup-report
  run bare-frame env -u GDK_GL "$bin/bench_bare_frame"
  run bare-no-gl env GDK_GL=disable "$bin/bench_bare_frame"
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
for name in talvorn bare-frame bare-no-gl; do
  touch "$work/$name.times" "$work/$name.memory"
  printf '%-12s first paint median %8.1f ms   resident median %8d KiB   (%d runs)\n' "$name" \
    "$(median <"$work/$name.times")" "$(median <"$work/$name.memory")" "$(wc -l <"$work/$name.times")"
done
