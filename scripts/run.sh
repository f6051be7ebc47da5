#!/usr/bin/env bash
# Installs what is missing, builds, and starts the tester.
#   scripts/run.sh          with the simulated board on a pseudo-terminal
#   scripts/run.sh --real   without it, for a board on a real serial port
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display; start this from a desktop session (or set DISPLAY)" >&2
  exit 1
fi

echo "Building (the first time this installs packages and takes a few minutes)..."
bash scripts/build.sh >/dev/null

if [ "${1:-}" = "--real" ]; then
  echo "At the first prompt give the port number (1 is /dev/ttyS0) or a device such as /dev/ttyUSB0."
  exec build/q417-test
fi

out=$(mktemp)
build/q417-board >"$out" &
board=$!
trap 'kill $board 2>/dev/null; rm -f "$out"' EXIT
for _ in $(seq 100); do [ -s "$out" ] && break; sleep 0.05; done
echo "Simulated board on $(head -n1 "$out")"
echo "At the first prompt type: $(head -n1 "$out")"
build/q417-test
echo "What the board saw:"
tail -n +2 "$out"
