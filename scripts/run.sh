#!/usr/bin/env bash
# Installs what is needed, builds what the program folder needs, and starts
# the program from build/bin (a program folder). Without a display it says so;
# TALVORN_XVFB=1 starts it on a virtual display instead (nothing is seen, but
# it runs). Arguments go to the program (--startup-report starts it, reports
# the start-up's times and closes it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh --program
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  if [ "${TALVORN_XVFB:-0}" = 1 ]; then
    talvorn_display_user="talvorn runs on"
    source scripts/virtual-display.sh
    build/bin/talvorn "$@"  # not exec: the virtual display ends with this script
    exit $?
  else
    echo "talvorn needs a graphical display: DISPLAY is not set."
    echo "Run it on a desktop, or on a virtual display with TALVORN_XVFB=1 scripts/run.sh"
    exit 1
  fi
fi
exec build/bin/talvorn "$@"
