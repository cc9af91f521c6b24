#!/usr/bin/env bash
# Installs what is needed, builds, and starts the viewer on the bundled sample lesson.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build=${ORLIK_BUILD_DIR:-$root/build}
program="$build/program"
if [ ! -x "$program/Orlik" ]; then
  echo "run.sh: $program/Orlik was not built" >&2
  exit 1
fi
# First start: a settings file naming the sample lesson (the build writes one too).
# An Orlik.ini that is already there belongs to the user and stays as it is.
if [ -f "$program/lekcje/angielski.db" ]; then
  cmake -DINI="$program/Orlik.ini" -DLESSON="$program/lekcje/angielski.db" \
        -P "$root/samples/WriteSettings.cmake"
fi
exec "$program/Orlik"
