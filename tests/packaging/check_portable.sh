#!/usr/bin/env bash
# A plain cmake --install still makes the portable folder, and nothing of the Debian
# package's own layout lands in it.
#   check_portable.sh <cmake> <build folder>
set -euo pipefail
cmake=$1 build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log" >&2; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"

fail=0
for f in Orlik Czeladnik Orlik.rtf Czeladnik.rtf lekcje/angielski.db lekcja Orlik.ini \
         share/applications/orlik.desktop share/applications/czeladnik.desktop \
         share/icons/hicolor/scalable/apps/orlik.svg share/icons/hicolor/scalable/apps/czeladnik.svg; do
  [ -e "$prefix/$f" ] || { echo "FAIL: missing $f" >&2; fail=1; }
done
grep -qx "Nazwa=$prefix/lekcje/angielski.db" <(tr -d '\r' <"$prefix/Orlik.ini") \
  || { echo "FAIL: Orlik.ini does not name the installed sample lesson" >&2; fail=1; }
grep -qx "Exec=\"$prefix/Orlik\"" "$prefix/share/applications/orlik.desktop" \
  || { echo "FAIL: the desktop entry does not name the installed program" >&2; fail=1; }
for f in bin share/orlik share/man share/metainfo share/doc; do
  [ ! -e "$prefix/$f" ] || { echo "FAIL: the package's $f is in the portable folder" >&2; fail=1; }
done
[ $fail -eq 0 ] && echo "portable folder as before"
exit $fail
