#!/usr/bin/env bash
# Builds the Debian package orlik_<version>_<arch>.deb into build/ (or $ORLIK_BUILD_DIR)
# and prints its path. Install it with: sudo apt install ./build/orlik_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORLIK_BUILD_DIR:-$root/build}
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB)
ls "$build"/orlik_*.deb
