#!/usr/bin/env bash
# A day's play as a person has it, under a window manager (openbox on a
# virtual display of the script's own): the engine plays three moves and the
# program is killed (-9); the backup holds the moves and the settings file
# that day's engine. A restart shows the game again, and SIGTERM closes the
# window as Exit does (status 0, the restored game written back). Five more
# starts, each ended by SIGTERM without a touch, leave the window's stored
# size as it was.
#   state_session.sh PROGRAM_FOLDER
set -euo pipefail
program_folder=$1
for tool in Xvfb openbox xdotool python3; do
  command -v "$tool" >/dev/null || { echo "$tool missing (scripts/setup.sh installs it)"; exit 77; }
done
work=$(mktemp -d)
helpers=()
program=""
cleanup() {
  [ -n "$program" ] && kill -9 "$program" 2>/dev/null || true
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -extension GLX 3>"$work/display" 2>/dev/null &
helpers+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 77; }
export DISPLAY=":$(head -n1 "$work/display")"
openbox --sm-disable >/dev/null 2>&1 &
helpers+=($!)
sleep 2

# Mode 700: the program writes its backup and settings into its folder, even
# when run by root.
mkdir -m 700 "$work/prog"
cp -r "$program_folder"/. "$work/prog"/
rm -f "$work/prog/kr.cfg" "$work/prog/autosave.pgn"
export XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data"
mkdir -m 700 "$XDG_RUNTIME_DIR"
backup="$work/prog/autosave.pgn"
settings="$work/prog/kr.cfg"

fail() { echo "FAILED: $*"; echo "--- program output"; cat "$work/out.txt" 2>/dev/null || true; exit 1; }

start() {
  "$work/prog/talvorn" >>"$work/out.txt" 2>&1 &
  program=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --name "Talvorn" | head -n1) || true
  [ -n "$window" ] || fail "no window appeared"
}
# The moves of the backup game that the clock timed.
moves() { grep -o '%emt' "$backup" 2>/dev/null | wc -l; }
# A value of the settings file (kr.cfg: a count, then per entry a key, a type
# byte and the value).
setting() {
  python3 - "$settings" "$1" <<'EOF'
import struct, sys
data = open(sys.argv[1], 'rb').read()
count, = struct.unpack_from('<I', data, 0)
at = 4
for _ in range(count):
    length, = struct.unpack_from('<H', data, at); at += 2
    key = data[at:at + length - 1].decode(); at += length
    kind = data[at]; at += 1
    if kind == 0:
        value, = struct.unpack_from('<i', data, at); at += 4
    elif kind == 1:
        length, = struct.unpack_from('<H', data, at); at += 2
        value = data[at:at + length - 1].decode(); at += length
    else:
        length, = struct.unpack_from('<I', data, at); at += 4 + length
        value = '(block)'
    if key == sys.argv[2]:
        print(value)
EOF
}
terminate() {
  kill -TERM "$program"
  local status=0
  timeout 60 tail --pid="$program" -f /dev/null || fail "the program did not end after SIGTERM"
  wait "$program" || status=$?
  program=""
  [ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
}

# The day's play: Move Now (space) three times, the engine moving each time.
start
for target in 1 2 3; do
  for attempt in 1 2 3; do
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    xdotool key space
    for _ in $(seq 100); do [ "$(moves)" -ge "$target" ] && break; sleep 0.2; done
    [ "$(moves)" -ge "$target" ] && break
  done
  [ "$(moves)" -ge "$target" ] || fail "the backup does not hold move $target"
done
for _ in $(seq 100); do [ -n "$(setting AIKernel:EngineName 2>/dev/null)" ] && break; sleep 0.2; done
engine=$(setting AIKernel:EngineName)
[ -n "$engine" ] || fail "the settings file lacks the engine chosen"
kill -9 "$program"
wait "$program" 2>/dev/null || true
program=""
[ "$(moves)" -eq 3 ] || fail "after kill -9 the backup holds $(moves) moves, not 3"
grep -q '^%backup .*changed=1' "$backup" || fail "the backup does not say the game is unsaved"

# The restart shows the game; SIGTERM writes it back as it stood.
start
sleep 5
terminate
[ "$(moves)" -eq 3 ] || fail "after the restart the backup holds $(moves) moves, not 3"
[ "$(setting AIKernel:EngineName)" = "$engine" ] || fail "the engine chosen was not kept"
width=$(setting ChessFrame:ClientWidth)
height=$(setting ChessFrame:ClientHeight)
[ -n "$width" ] && [ -n "$height" ] || fail "no window size stored"

for run in 1 2 3 4 5; do
  start
  sleep 3
  terminate
  size="$(setting ChessFrame:ClientWidth)x$(setting ChessFrame:ClientHeight)"
  [ "$size" = "${width}x${height}" ] || fail "start $run stored $size, not ${width}x${height}"
done
echo "backup, settings and window size kept: ${width}x${height}"
