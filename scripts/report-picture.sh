#!/usr/bin/env bash
# Makes docs/report.png, the picture of an HTML report: a full board test of
# the simulated board with a few faults, drawn by headless Chromium.
#   scripts/report-picture.sh [BUILD_DIR]    (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
board=
trap '[ -n "$board" ] && kill "$board" 2>/dev/null; rm -rf "$work"' EXIT

"$build/q417-board" --stuck-bit 65:3:0 --stuck-bit 130:6:1 --alias 300:44 --stuck-channel 100:7 \
  >"$work/board.out" &
board=$!
for _ in $(seq 100); do [ -s "$work/board.out" ] && break; sleep 0.05; done
device=$(head -n1 "$work/board.out")

echo "Testing the simulated board on $device (about two minutes)..."
status=0
"$build/q417-cmd" --port "$device" --speed 1 test --serial SN-0042 --operator "Ann Smith" \
  --html "$work/report.html" >/dev/null || status=$?
if [ "$status" != 4 ]; then
  echo "report-picture: the test ended with status $status, not 4 (a check failed)" >&2
  exit 1
fi

# Chromium wants a home and a profile it can write; as root, no sandbox.
HOME=$work XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
  timeout 60 chromium --headless --no-sandbox --disable-gpu --no-first-run --hide-scrollbars \
  --force-device-scale-factor=1 --user-data-dir="$work/profile" --window-size=1000,1050 \
  --screenshot="$work/report.png" "file://$work/report.html" 2>/dev/null
mkdir -p docs
mv "$work/report.png" docs/report.png
echo "docs/report.png"
