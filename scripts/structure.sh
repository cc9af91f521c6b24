#!/usr/bin/env bash
# The project's structure, from the sources alone.
#   scripts/structure.sh report   sizes per unit, includes between units, long functions
#   scripts/structure.sh check    fails when a file includes a unit above its own layer,
#                                 a core includes Qt Widgets, or a function passes 80 lines
# docs/structure.md explains the layers this script enforces.
set -euo pipefail
cd "$(dirname "$0")/.."

MAX_LINES=80

# unit_of FILE: the unit (library) a source file belongs to.
unit_of() {
  case "$1" in
    platform/Access.*|platform/Application.*|platform/Dialogs.*|platform/Fonts.*|platform/ScreenFit.*)
      echo platform ;;
    platform/*) echo platformcore ;;
    grid/core/*) echo gridcore ;;
    grid/*) echo grid ;;
    lessonlist/core/*) echo lessonlistcore ;;
    lessonlist/*) echo lessonlist ;;
    viewer/core/*) echo viewercore ;;
    viewer/*) echo viewer ;;
    editor/core/*) echo editorcore ;;
    editor/*) echo editor ;;
    tools/lekcja/main.cpp) echo lekcja ;;
    tools/lekcja/*) echo lekcjacore ;;
    *) echo "${1%%/*}" ;;
  esac
}

# A unit may include its own files and those of units on a lower layer.
layer_of() {
  case "$1" in
    cipher|platformcore) echo 0 ;;
    store|media|gridcore) echo 1 ;;
    study|lessonlistcore) echo 2 ;;
    viewercore|editorcore|lekcjacore) echo 3 ;;
    platform) echo 4 ;;
    grid) echo 5 ;;
    dialogs|lessonlist) echo 6 ;;
    viewer|editor|lekcja) echo 7 ;;
    *) echo "" ;;
  esac
}

# Units that must build and run without a window.
is_core() { [ -n "$1" ] && [ "$1" -le 3 ]; }

sources() {
  git ls-files '*.cpp' '*.h' | grep -vE '^(tests|bench|fuzz|build[^/]*)/' || true
}

# Prints "from-unit to-unit file include" for every project include that leaves its unit.
edges() {
  local all; all=$(git ls-files '*.cpp' '*.h')
  sources | while read -r f; do
    local from; from=$(unit_of "$f")
    { grep -oE '^\s*#\s*include\s+"[^"]+"' "$f" || true; } | sed -E 's/.*"([^"]+)"/\1/' | while read -r inc; do
      local target=""
      if [ -f "$(dirname "$f")/$inc" ]; then target="$(dirname "$f")/$inc"
      else target=$(grep -E "(^|/)${inc//./\\.}$" <<<"$all" | grep -vE '^(tests|bench|fuzz)/' | head -1 || true)
      fi
      [ -n "$target" ] || continue
      local to; to=$(unit_of "$target")
      if [ "$from" != "$to" ]; then echo "$from $to $f $inc"; fi
    done
  done
}

long_functions() {
  # shellcheck disable=SC2046
  ctags -R --languages=C++ --kinds-C++=f --fields=+ne -x --_xformat='%N %F %n %e' \
      $(sources | xargs -n1 dirname | sort -u) 2>/dev/null |
    awk -v max="$MAX_LINES" '$4 != "" { l = $4 - $3 + 1; if (l > max) print l, $1, $2 }' |
    grep -vE ' (tests|bench|fuzz)/' | sort -rn | sort -u -k2,3 | sort -rn || true
}

report() {
  echo "== Files and lines per unit (tests, benchmarks and fuzz targets left out)"
  sources | while read -r f; do echo "$(unit_of "$f") $(wc -l <"$f")"; done |
    awk '{ n[$1]++; l[$1] += $2 } END { for (u in n) printf "%-16s %3d files %6d lines\n", u, n[u], l[u] }' | sort
  echo
  echo "== Includes between units (count, from -> to)"
  edges | awk '{ print $1 " -> " $2 }' | sort | uniq -c
  echo
  echo "== Functions over $MAX_LINES lines outside tests"
  long_functions
}

check() {
  local bad=0 line from to f inc lf lt
  while read -r from to f inc; do
    lf=$(layer_of "$from"); lt=$(layer_of "$to")
    if [ -z "$lf" ] || [ -z "$lt" ]; then
      echo "unit without a layer: $from or $to ($f includes $inc); add it to scripts/structure.sh"; bad=1
    elif [ "$lt" -ge "$lf" ]; then
      echo "$f ($from, layer $lf) includes $inc ($to, layer $lt): a unit includes only lower layers"; bad=1
    elif [ "$from" = grid ] && [ "$to" = store ]; then
      echo "$f: the grid shows cells and knows no lesson; the lesson list as cells lives in lessonlist/"; bad=1
    fi
  done < <(edges)
  while read -r f; do
    is_core "$(layer_of "$(unit_of "$f")")" || continue
    if grep -nE '^\s*#\s*include\s+<(QtWidgets/|QWidget|QApplication|QDialog|QMainWindow|QMessageBox|QLabel|QPushButton|QAbstractScrollArea)' "$f"; then
      echo "$f: a core unit includes Qt Widgets"; bad=1
    fi
  done < <(sources)
  while read -r line; do
    [ -n "$line" ] || continue
    echo "function over $MAX_LINES lines: $line"; bad=1
  done < <(long_functions)
  [ "$bad" -eq 0 ] && echo "structure: every include points to a lower layer, cores have no widgets, no function over $MAX_LINES lines"
  return "$bad"
}

case "${1:-report}" in
  report) report ;;
  check) check ;;
  *) echo "usage: $0 [report|check]" >&2; exit 2 ;;
esac
