#!/usr/bin/env bash
# Builds the Debian package: installs what is missing, builds, then writes
# build/q417-test_<version>_<arch>.deb. Install it with
#   sudo apt install ./build/q417-test_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh >/dev/null
rm -f build/q417-test_*.deb
(cd build && cpack -G DEB >/dev/null)
echo "Wrote $(ls build/q417-test_*.deb)"
