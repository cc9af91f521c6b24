#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test; says at the end how long each
# phase took (also when one fails), so a slow machine shows where its wait went.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
phases=()
phase_start=$SECONDS
phase_name=""
begin_phase() {
  [[ -n $phase_name ]] && phases+=("$phase_name $((SECONDS - phase_start))")
  phase_name=$1
  phase_start=$SECONDS
}
report() {
  [[ -n $phase_name ]] && phases+=("$phase_name $((SECONDS - phase_start))")
  echo "--- time per phase (s):"
  for p in "${phases[@]}"; do printf '  %-8s %5s\n' ${p}; done
  printf '  %-8s %5s\n' total "$SECONDS"
}
trap report EXIT
begin_phase setup
bash "$root/scripts/setup.sh"
begin_phase build
bash "$root/scripts/build.sh"
begin_phase tests
build=${ORLIK_BUILD_DIR:-$root/build}
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 600
