#!/usr/bin/env bash
# Builds the project with --coverage into build-coverage/, runs the tests and prints the
# line coverage of each library folder (tests, benchmarks and fuzz targets left out).
# Not run by the test command: run it when you want the numbers.
#
#   scripts/coverage.sh                    everything
#   scripts/coverage.sh -R store           only the tests ctest -R store picks
#   ORLIK_COVERAGE_TARGETS="store_tests" scripts/coverage.sh -R store_tests
#                                          builds only those targets (a quick look)
#
# Needs gcovr (scripts/setup.sh installs it). The HTML report with every line is left in
# build-coverage/coverage/index.html.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORLIK_COVERAGE_BUILD_DIR:-$root/build-coverage}
command -v gcovr >/dev/null || { echo "gcovr is missing: run scripts/setup.sh" >&2; exit 2; }

# -O0: optimised code merges lines and the counts stop meaning what they say.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DORLIK_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="--coverage -O0 -g" -DCMAKE_EXE_LINKER_FLAGS=--coverage \
  -DCMAKE_SHARED_LINKER_FLAGS=--coverage >/dev/null
if [ -n "${ORLIK_COVERAGE_TARGETS:-}" ]; then
  # shellcheck disable=SC2086
  cmake --build "$build" -j"$(nproc)" --target $ORLIK_COVERAGE_TARGETS
else
  cmake --build "$build" -j"$(nproc)"
fi

# Counts of an earlier run would add up with this one's.
find "$build" -name '*.gcda' -delete

status=0
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 1200 "$@") || status=$?
[ "$status" -eq 0 ] || echo "some tests failed (coverage below is of the run as it was)" >&2

mkdir -p "$build/coverage"
gcovr --root "$root" --object-directory "$build" -j"$(nproc)" \
  --exclude "$root/(tests|bench|fuzz|build[^/]*)/" --exclude-unreachable-branches \
  --exclude-directories '.*/CMakeFiles/[0-9][^/]*/CompilerId.*' \
  --json-summary "$build/coverage/summary.json" \
  --html-details "$build/coverage/index.html" >/dev/null

python3 - "$build/coverage/summary.json" <<'EOF'
import json, os, sys
summary = json.load(open(sys.argv[1]))
folders = {}
for f in summary["files"]:
    folder = os.path.dirname(f["filename"]) or "."
    covered, total = folders.get(folder, (0, 0))
    folders[folder] = (covered + f["line_covered"], total + f["line_total"])
print(f"{'folder':<16} {'lines':>13} {'covered':>8}")
for folder in sorted(folders):
    covered, total = folders[folder]
    print(f"{folder:<16} {covered:>6}/{total:<6} {100.0 * covered / total if total else 0:>7.1f}%")
covered = sum(c for c, _ in folders.values())
total = sum(t for _, t in folders.values())
print(f"{'all':<16} {covered:>6}/{total:<6} {100.0 * covered / total if total else 0:>7.1f}%")
EOF
echo "every line: $build/coverage/index.html"
exit "$status"
