#!/usr/bin/env bash
# The project's structure, from the sources alone.
#   scripts/structure.sh report   sizes per unit, includes between units, long functions
#   scripts/structure.sh check    fails when a file includes a unit above its own layer,
#                                 a core includes Qt Widgets, or a function passes 80 lines
# docs/structure.md explains the layers this script enforces.
# One awk pass reads every source: a process per file or per include made this slow.
set -euo pipefail
cd "$(dirname "$0")/.."

MAX_LINES=80

# The unit (library) of a source file and the layer of a unit; a unit may include its
# own files and those of units on a lower layer. Units that must build and run without
# a window are the layers 0-3 (is_core).
UNITS_AWK='
function unit_of(f) {
  if (f ~ /^platform\/(Access|Application|Dialogs|Fonts|ScreenFit)\./) return "platform"
  if (f ~ /^platform\//) return "platformcore"
  if (f ~ /^grid\/core\//) return "gridcore"
  if (f ~ /^grid\//) return "grid"
  if (f ~ /^viewer\/core\//) return "viewercore"
  if (f ~ /^viewer\//) return "viewer"
  if (f ~ /^editor\/core\//) return "editorcore"
  if (f ~ /^editor\//) return "editor"
  if (f == "tools/lekcja/main.cpp") return "lekcja"
  if (f ~ /^tools\/lekcja\//) return "lekcjacore"
  sub(/\/.*/, "", f)
  return f
}
function layer_of(u) { return (u in LAYER) ? LAYER[u] : "" }
function is_core(u) { return layer_of(u) != "" && layer_of(u) + 0 <= 3 }
BEGIN {
  n = split("cipher:0 platformcore:0 store:1 media:1 gridcore:1 study:2 viewercore:3 editorcore:3 " \
            "lekcjacore:3 platform:4 grid:5 dialogs:6 lessonlist:6 viewer:7 editor:7 lekcja:7", t, " ")
  for (i = 1; i <= n; i++) { split(t[i], p, ":"); LAYER[p[1]] = p[2] }
}
'

# Tracked sources still on the disk (a deletion not yet committed is no source).
sources() {
  git ls-files '*.cpp' '*.h' | grep -vE '^(tests|bench|fuzz|build[^/]*)/' |
    while IFS= read -r f; do if [ -f "$f" ]; then printf '%s\n' "$f"; fi; done || true
}

# Reads every source once and prints tab-separated records:
#   edge FROM-UNIT TO-UNIT FILE INCLUDE   a project include that leaves its unit
#   widget FILE LINE:TEXT                 a core file that includes Qt Widgets
#   size UNIT FILE LINES
scan() {
  local src; mapfile -t src < <(sources)
  [ "${#src[@]}" -gt 0 ] || return 0
  awk "$UNITS_AWK"'
    # "a/b/../c.h" -> "a/c.h", as the file system would resolve it
    function clean(p,   n, i, k, out, s) {
      n = split(p, s, "/"); k = 0
      for (i = 1; i <= n; i++) {
        if (s[i] == "." || s[i] == "") continue
        if (s[i] == ".." && k > 0 && seg[k] != "..") { k--; continue }
        seg[++k] = s[i]
      }
      out = ""
      for (i = 1; i <= k; i++) out = out (i > 1 ? "/" : "") seg[i]
      return out
    }
    function on_disk(p,   line, r) { r = (getline line < p); close(p); return r >= 0 }
    # Beside the including file first, else the first tracked file of that name outside tests.
    function resolve(f, inc,   dir, here, i, c) {
      dir = f; if (!sub(/\/[^\/]*$/, "", dir)) dir = "."
      here = clean(dir "/" inc)
      if ((here in tracked) || on_disk(here)) return here
      for (i = 1; i <= nall; i++) {
        c = all[i]
        if (c ~ /^(tests|bench|fuzz)\//) continue
        if (c == inc || (length(c) > length(inc) && substr(c, length(c) - length(inc)) == "/" inc)) return c
      }
      return ""
    }
    NR == FNR { all[++nall] = $0; tracked[$0] = 1; next }
    FNR == 1 { from = unit_of(FILENAME); core = is_core(from); size[FILENAME] = 0; unit[FILENAME] = from }
    { size[FILENAME] = FNR }
    /^[ \t]*#[ \t]*include[ \t]+"[^"]+"/ {
      inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
      target = resolve(FILENAME, inc)
      if (target != "" && unit_of(target) != from) printf "edge\t%s\t%s\t%s\t%s\n", from, unit_of(target), FILENAME, inc
    }
    core && /^[ \t]*#[ \t]*include[ \t]+<(QtWidgets\/|QWidget|QApplication|QDialog|QMainWindow|QMessageBox|QLabel|QPushButton|QAbstractScrollArea)/ {
      printf "widget\t%s\t%d:%s\n", FILENAME, FNR, $0
    }
    END { for (f in size) printf "size\t%s\t%s\t%d\n", unit[f], f, size[f] }
  ' <(git ls-files '*.cpp' '*.h') "${src[@]}"
}

# "LINES NAME FILE:LINE" for every function over MAX_LINES lines, longest first. The
# name is the last field: an operator's name holds a space ("operator ==").
long_functions() {
  sources | ctags -L - --languages=C++ --kinds-C++=f --fields=+ne -x --_xformat=$'%F\t%n\t%e\t%N' 2>/dev/null |
    awk -F'\t' -v max="$MAX_LINES" '$3 != "" {
      l = $3 - $2 + 1; name = $4
      if (name ~ /^operator [^A-Za-z_]/) sub(/^operator /, "operator", name)
      if (l > max) print l, name, $1 ":" $2
    }' | sort -rn || true
}

report() {
  local records; records=$(scan)
  echo "== Files and lines per unit (tests, benchmarks and fuzz targets left out)"
  awk -F'\t' '$1 == "size" { n[$2]++; l[$2] += $4 }
    END { for (u in n) printf "%-16s %3d files %6d lines\n", u, n[u], l[u] }' <<<"$records" | sort
  echo
  echo "== Includes between units (count, from -> to)"
  awk -F'\t' '$1 == "edge" { c[$2 " -> " $3]++ } END { for (e in c) printf "%7d %s\n", c[e], e }' <<<"$records" |
    sort -k2
  echo
  echo "== Functions over $MAX_LINES lines outside tests"
  long_functions
}

check() {
  local bad=0
  scan | awk -F'\t' "$UNITS_AWK"'
    $1 == "edge" {
      from = $2; to = $3; f = $4; inc = $5; lf = layer_of(from); lt = layer_of(to)
      if (lf == "" || lt == "") {
        print "unit without a layer: " from " or " to " (" f " includes " inc "); add it to scripts/structure.sh"; bad = 1
      } else if (lt + 0 >= lf + 0) {
        print f " (" from ", layer " lf ") includes " inc " (" to ", layer " lt "): a unit includes only lower layers"; bad = 1
      } else if (from == "grid" && to == "store") {
        print f ": the grid shows cells and knows no lesson; the lesson list as cells lives in lessonlist/"; bad = 1
      }
    }
    $1 == "widget" {
      if (shown != "" && shown != $2) print shown ": a core unit includes Qt Widgets"
      print $3; shown = $2; bad = 1
    }
    END {
      if (shown != "") print shown ": a core unit includes Qt Widgets"
      exit bad
    }' || bad=1
  local line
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
