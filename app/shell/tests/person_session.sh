#!/usr/bin/env bash
# Starts a copy of the program folder as a person would, waits for the main
# window, takes a screenshot, presses Ctrl+Q and checks that the program
# ended with 0 and wrote its layout into kr.cfg.
#   person_session.sh PROGRAM_FOLDER SCREENSHOT_FOLDER
set -euo pipefail
program_folder=$1
shots=$2
if [ -z "${DISPLAY:-}" ]; then
  echo "no display: run under Xvfb (scripts/test.sh starts one)"
  exit 77
fi
for tool in xdotool import; do
  command -v "$tool" >/dev/null || { echo "$tool missing (scripts/setup.sh installs it)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$program_folder"/. "$work"/
rm -f "$work/kr.cfg"
mkdir -p "$shots"
export XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data"
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$work/talvorn" >"$work/out.txt" 2>&1 &
pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name "Talvorn" | head -n1)
[ -n "$window" ] || { echo "no window appeared"; cat "$work/out.txt"; exit 1; }
sleep 1
import -window root "$shots/talvorn-main.png"
# A key sent while a loaded machine is still setting the window up can be
# lost: press Ctrl+Q again every few seconds until the program has ended.
for attempt in $(seq 10); do
  kill -0 "$pid" 2>/dev/null || break
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key ctrl+q 2>/dev/null || true
  timeout 3 tail --pid="$pid" -f /dev/null && break
done
status=0
kill -0 "$pid" 2>/dev/null && { echo "the program did not end after Ctrl+Q"; kill "$pid"; exit 1; }
wait "$pid" || status=$?
cat "$work/out.txt"
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }
grep -aq "ChessFrame:Layout" "$work/kr.cfg" || { echo "kr.cfg lacks ChessFrame:Layout"; exit 1; }
echo "screenshot: $shots/talvorn-main.png"
