#!/usr/bin/env bash
# Runs the benchmark: installs what is missing, builds, then measures the
# tester against the simulated board and a pyserial peer. Prints one table and
# writes it to build/bench.csv. Takes about a minute and a half.
set -euo pipefail
cd "$(dirname "$0")/.."
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
bash scripts/build.sh >/dev/null
QT_QPA_PLATFORM=offscreen build/bench/q417-bench build/bench.csv
