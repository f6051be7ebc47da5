#!/usr/bin/env bash
# Runs the benchmarks: installs what is missing, builds, then measures the
# tester against the simulated board and a pyserial peer (build/bench.csv),
# and its start-up beside a minimal Qt program on an X server of its own
# (build/startup.csv). Prints two tables. Takes about forty minutes, most of it the
# board test run whole through both faces at both speeds, in both plans and with
# the earlier patterns kept.
set -euo pipefail
cd "$(dirname "$0")/.."
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
bash scripts/build.sh >/dev/null
QT_QPA_PLATFORM=offscreen build/bench/q417-bench build/bench.csv
build/bench/q417-startup build/startup.csv
