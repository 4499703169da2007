#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
if [ -x build/bin/talvorn ]; then
  exec build/bin/talvorn "$@"
fi
echo "The graphical program is not built yet: this version holds the chess core,"
echo "its developer tools (build/bin/) and the tests. See README.md."
