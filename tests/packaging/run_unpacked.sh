#!/usr/bin/env bash
# Unpacks the Debian package into a temporary root (dpkg -x) and starts each program
# from there with HOME in an empty folder, under the X server of xvfb-run: Orlik opens
# the sample lesson on its first start and keeps its settings under that HOME;
# Czeladnik starts and opens its guide; nothing is written into the unpacked tree.
#   run_unpacked.sh <folder holding the package>
set -euo pipefail
debs=("$1"/orlik_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { echo "no package in $1" >&2; exit 1; }

work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
root="$work/root"
dpkg -x "$deb" "$root"
mkdir "$work/home"
export HOME="$work/home" QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
unset XDG_CONFIG_HOME
tree() { (cd "$root" && find . -printf '%p %s %T@ %m\n' | sort); }
tree >"$work/tree.before"

fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do [ -s "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }; done
  exit 1
}
# Waits up to 20 s for a visible window of the running program whose title matches.
window() {
  local id
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || fail "the program ended early"
    id=$(xdotool search --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.2
  done
  fail "no window \"$1\""
}
stop() {
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

# Orlik: the list window shows only once a lesson is open.
"$root/usr/bin/orlik" >"$work/orlik.log" 2>&1 &
pid=$!
main=$(window '^Orlik wer')
window '^Pliki katalogu' >/dev/null
ini="$HOME/.config/orlik/Orlik.ini"
[ -f "$ini" ] || fail "no settings file in $ini"
grep -q "^Nazwa=$root/usr/share/orlik/lekcja/angielski.db" "$ini" || fail "the first start does not name the sample lesson"
echo "Orlik opened the sample lesson"

# "Zapisz i ukryj okna programu" writes every setting into the same file.
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers ctrl+z
for _ in $(seq 1 50); do grep -q '^\[Okno1\]' "$ini" && break; sleep 0.2; done
grep -q '^\[Okno1\]' "$ini" || fail "Ctrl+Z did not save the settings into $ini"
stop
echo "Orlik saved its settings in $ini"

# Czeladnik: its window and, on F1, the guide window.
"$root/usr/bin/czeladnik" >"$work/czeladnik.log" 2>&1 &
pid=$!
editor=$(window '^Czeladnik wer')
xdotool windowfocus --sync "$editor"
xdotool key --clearmodifiers F1
window '^Plik pomocy' >/dev/null
stop
echo "Czeladnik started and showed its guide"

tree >"$work/tree.after"
diff -u "$work/tree.before" "$work/tree.after" || fail "the programs changed the unpacked tree"
found=$(cd "$HOME" && find . -name Orlik.ini)
[ "$found" = "./.config/orlik/Orlik.ini" ] || fail "settings files under HOME: $found"
echo "nothing written outside HOME"
