#!/usr/bin/env bash
# Runs every test: installs what is missing, builds, runs the whole suite, then
# builds again with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the suite once more there, all but the Debian package's test (a package is
# built from the plain build only), and fuzzes each edge for half a minute with
# libFuzzer. --quick skips the sanitizer pass.
set -euo pipefail
cd "$(dirname "$0")/.."

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

# Half the processors' worth of tests at a time (two at least, eight at
# most: the tests keep the board's pace, and a crowded machine would only
# slow them); the end-to-end tests, each driving a real window through its
# keys, still run alone (CTest's RUN_SERIAL).
jobs=$(( $(nproc) / 2 ))
jobs=$(( jobs < 2 ? 2 : jobs > 8 ? 8 : jobs ))
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j"$jobs"

if [ "${1:-}" != "--quick" ]; then
  bash scripts/build.sh --sanitize
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -LE package
  bash scripts/fuzz.sh --all 30
fi
