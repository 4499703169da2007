#!/usr/bin/env bash
# Runs a command on a virtual display of its own whose screen has the size
# TALVORN_SCREEN pins (WIDTHxHEIGHT@DPI), so the toolkit sees the same screen
# as the program's metrics: what it lays out by the screen's size (button
# rows, message boxes) is what a person on that screen gets.
#   on_screen.sh SCREEN COMMAND [ARGUMENTS...]
set -uo pipefail
screen=$1
shift
size=${screen%%@*}
if ! command -v Xvfb >/dev/null; then
  echo "Xvfb missing: the command runs on the display it was given"
  exec "$@"
fi
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -extension GLX 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
child=
# Whatever ends the script (a time-out's signal too) ends the command and
# the display.
cleanup() {
  [ -n "$child" ] && kill "$child" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -f "$display_file"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
if [ ! -s "$display_file" ]; then
  echo "Xvfb did not start for $size"
  exit 1
fi
export DISPLAY=":$(head -n1 "$display_file")" TALVORN_SCREEN="$screen"
"$@" &
child=$!
wait "$child"
status=$?
child=
exit "$status"
