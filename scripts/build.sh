#!/usr/bin/env bash
# Installs what is missing and builds the tester, the simulated board, the
# tests and the benchmarks.
#   scripts/build.sh              -> build/
#   scripts/build.sh --sanitize   -> build-sanitize/ (AddressSanitizer + UBSan)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build
cmake_args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  build_dir=build-sanitize
  cmake_args=(-DCMAKE_BUILD_TYPE=Debug -DQ417_SANITIZE=ON)
fi

bash scripts/install-deps.sh
# The compiler cache keys paths from here, and not the folder itself (which
# debug information would otherwise add), so a fresh clone reuses what an
# earlier build compiled.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
cmake -S . -B "$build_dir" "${cmake_args[@]}" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
