#!/usr/bin/env bash
# Installs what is needed, builds, and starts the viewer on the bundled sample lesson.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build=${ORLIK_BUILD_DIR:-$root/build}
exec "$build/program/Orlik"
