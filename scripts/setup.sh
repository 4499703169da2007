#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Talvorn
# needs. Run as root (or with sudo available) on Debian 12.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config lld
  # tests, benchmarks and fuzzing
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  # the layout check of the C++ files (scripts/check_format.sh), pinned to 14
  clang-format-14
  # the notation benchmark's comparison with Pango's line wrapping
  libpango1.0-dev
  # DES of the protected archive containers
  libssl-dev
  # real book data used by the opening-book tests
  gnuchess-book
  # media player: decoding, resampling, wave output, spoken test lessons
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev libasound2-dev
  espeak-ng
  # graphical program, its figurine font generator and the GUI tests under a virtual display
  libwxgtk3.2-dev xvfb xauth python3-fonttools fonts-dejavu-core xdotool imagemagick x11-apps
  # another program owning the clipboard in the clipboard tests
  xclip
  # a window manager for the tests of the window's size and the session's end
  openbox
  # the clipboard watch: GTK, the toolkit wx is built on, through its own headers
  libgtk-3-dev
  # board and piece pictures of the textures library
  librsvg2-bin python3-pil fonts-dejavu-extra
  # installing and updating: CAB files, their signatures and the CAB checker
  libgcab-dev libssl-dev cabextract
  # the program update's HTTPS downloads
  libcurl4-openssl-dev
  # Latin transliteration of names a database's code page cannot hold
  libicu-dev
  # peer engines for engine matches and for checking test positions
  stockfish toga2 glaurung
  # a peer PGN reader for checking the PGN files the program writes, and
  # for the PGN database benchmark's comparison of searches
  pgn-extract
)

# One query for all of them: a query per package costs seconds on every run.
# dpkg-query exits 1 when it has never heard of one of the packages (a fresh
# machine): what it prints for the others still counts.
installed=" $({ dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true; } |
              awk '/ install ok installed$/ { printf "%s ", $1 }') "
missing=()
for p in "${packages[@]}"; do
  [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing the Debian packages Talvorn needs: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get update -q; then
  echo "setup: 'apt-get update' failed: the package lists could not be read" >&2
  exit 1
fi
if ! $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  echo "setup: 'apt-get install' failed for: ${missing[*]}" >&2
  exit 1
fi
