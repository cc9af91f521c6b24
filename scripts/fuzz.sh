#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each of them.
#
#   scripts/fuzz.sh                 every target, 20000 runs each
#   scripts/fuzz.sh -runs=500       every target, 500 runs each
#   scripts/fuzz.sh -time=600 jpeg rtf   the named targets, 600 seconds each
#
# Targets: phrase_cipher identity profile rtf jpeg lesson_db table. Corpora grow in
# build-fuzz/corpus/<target>/ (seeded by the target itself); crashing inputs land in
# build-fuzz/artifacts/<target>/ and make the script fail. Replay one with
#   build-fuzz/fuzz/fuzz_<target> <file>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORLIK_FUZZ_BUILD_DIR:-$root/build-fuzz}
all=(phrase_cipher identity profile rtf jpeg lesson_db table picture progress)

limit=(-runs=20000)
targets=()
for a in "$@"; do
  case "$a" in
    -runs=*) limit=("$a") ;;
    -time=*) limit=(-max_total_time="${a#-time=}" -runs=-1) ;;
    *) targets+=("$a") ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORLIK_FUZZ=ON -DORLIK_BUILD_TESTS=OFF -DORLIK_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" -j"$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}")

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=0
for t in "${targets[@]}"; do
  bin="$build/fuzz/fuzz_$t"
  corpus="$build/corpus/$t"
  artifacts="$build/artifacts/$t/"
  mkdir -p "$corpus" "$artifacts"
  [ -n "$(ls -A "$corpus")" ] || ORLIK_WRITE_SEEDS="$corpus" "$bin" >/dev/null 2>&1
  case "$t" in
    lesson_db) extra=(-max_len=16384 -timeout=20) ;;
    rtf) extra=(-max_len=65536 -timeout=20 -detect_leaks=0) ;;   # Qt's font caches look like leaks
    jpeg) extra=(-max_len=65536 -timeout=20) ;;
    table) extra=(-max_len=16384 -timeout=10) ;;
    *) extra=(-max_len=4096 -timeout=10) ;;
  esac
  echo "== fuzz_$t ${limit[*]}"
  if "$bin" "${limit[@]}" "${extra[@]}" -artifact_prefix="$artifacts" -print_final_stats=1 \
       "$corpus" >"$build/fuzz_$t.log" 2>&1; then
    grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$build/fuzz_$t.log" | tail -2 || true
  else
    echo "fuzz_$t FAILED: see $build/fuzz_$t.log and $artifacts"
    tail -40 "$build/fuzz_$t.log"
    failed=1
  fi
done
exit $failed
