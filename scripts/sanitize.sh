#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs every test under them.
#
#   scripts/sanitize.sh [ctest arguments...]     e.g. scripts/sanitize.sh -R robustness
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORLIK_ASAN_BUILD_DIR:-$root/build-asan}
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORLIK_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DORLIK_REPLAY_RUNS=1000 >/dev/null
cmake --build "$build" -j"$(nproc)"

cd "$build"
export QT_QPA_PLATFORM=offscreen
# Qt and the system libraries are not instrumented; their one-time allocations at exit
# are not ours to chase. Leak checking stays on for everything else.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_stack_use_after_return=0:strict_string_checks=0:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --output-on-failure -j"$(nproc)" --timeout 1200 "$@"
