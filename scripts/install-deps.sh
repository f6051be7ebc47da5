#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests, the fuzzing, the
# benchmarks and the Debian package need.
# Safe to run again: it asks apt only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake git pkg-config
  qt6-base-dev qt6-serialport-dev qt6-qpa-plugins libgl-dev
  xvfb xdotool xclip x11-utils libxcb1-dev imagemagick fonts-liberation2
  python3 python3-serial python3-pyatspi at-spi2-core dbus valgrind
  scdoc dpkg-dev lintian desktop-file-utils appstream man-db
  clang libclang-rt-14-dev ccache
  libqt6sql6-sqlite libqt6sql6-psql postgresql sqlite3 chromium libxml2-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
