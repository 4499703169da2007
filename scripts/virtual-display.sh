# Sourced by the scripts that run the program or its GUI tests: when no
# display is set, starts a virtual one (Xvfb, 1024x768, 24 bits) for this
# shell and stops it when the shell exits. talvorn_display_user names who
# uses it in the line that tells the display (default: the GUI tests).
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  _talvorn_display_file=$(mktemp)
  # Without GLX: nothing of ours draws with OpenGL, and each program started
  # on the display would otherwise load the software OpenGL driver (about half
  # a CPU-second per start under the sanitizers).
  Xvfb -displayfd 3 -screen 0 "${TALVORN_XVFB_SCREEN:-1024x768x24}" -nolisten tcp -extension GLX \
    3>"$_talvorn_display_file" 2>/dev/null &
  _talvorn_xvfb_pid=$!
  trap 'kill "$_talvorn_xvfb_pid" 2>/dev/null || true; rm -f "$_talvorn_display_file"' EXIT
  for _ in $(seq 100); do
    [ -s "$_talvorn_display_file" ] && break
    sleep 0.1
  done
  if [ -s "$_talvorn_display_file" ]; then
    export DISPLAY=":$(head -n1 "$_talvorn_display_file")"
    echo "${talvorn_display_user:-GUI tests use} the virtual display $DISPLAY"
  else
    echo "Xvfb did not start: the GUI tests will be skipped" >&2
  fi
fi
