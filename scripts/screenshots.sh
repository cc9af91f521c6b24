#!/usr/bin/env bash
# Makes docs/orlik.png (the viewer presenting the sample lesson), docs/czeladnik.png
# (the editor with the sample lesson open) and docs/czeladnik-szybko.png (the editor's
# quick commands: a phrase just spoken) under a virtual X server. Run after a build;
# "screenshots.sh czeladnik" makes only the editor's two.
# The programs run from a scratch copy of the program folder, so the user's own
# Orlik.ini is neither read nor changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORLIK_BUILD_DIR:-$root/build}
program="$build/program"
docs="$root/docs"

only=${1:-all}
need="Orlik Czeladnik lekcje/angielski.db"
[ "$only" = czeladnik ] && need="Czeladnik lekcje/angielski.db"
for f in $need; do
  if [ ! -e "$program/$f" ]; then
    echo "screenshots.sh: $program/$f is missing; build first (bash scripts/build.sh)" >&2
    exit 1
  fi
done

if [ -z "${ORLIK_SCREENSHOT_DISPLAY:-}" ]; then
  exec env ORLIK_SCREENSHOT_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

cp "$program/Czeladnik" "$work/"
[ "$only" = czeladnik ] || cp "$program/Orlik" "$work/"
cp "$program"/*.rtf "$work/" 2>/dev/null || true
cp -r "$program/lekcje" "$work/lekcje"
printf '[Plik]\r\nNazwa=%s\r\n' "$work/lekcje/angielski.db" >"$work/Orlik.ini"
mkdir -p "$docs"
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config"

# Waits up to 20 s for a visible window of the process whose title matches; prints its id.
window_of() {
  local pid=$1 title=$2 id
  for _ in $(seq 1 80); do
    id=$(xdotool search --all --onlyvisible --pid "$pid" --name "$title" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.25
  done
  echo "screenshots.sh: no window \"$title\" of process $pid" >&2
  return 1
}

# The screen, or the part of it given as WxH+X+Y, made small (well under 150 KB).
shoot() {
  local out=$1 crop=${2:-}
  import -window root "$work/shot.png"
  if [ -n "$crop" ]; then
    convert "$work/shot.png" -crop "$crop" +repage "$work/shot.png"
  fi
  convert "$work/shot.png" -resize '900x>' -strip -colors 256 "PNG8:$out"
  echo "$out: $(stat -c %s "$out") bytes"
}

# Ends a program started here and waits until its windows are gone.
stop() {
  local pid=$1
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 40); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.25
  done
  kill -9 "$pid" 2>/dev/null || true
}

read -r screen_w screen_h < <(xdotool getdisplaygeometry)

# Viewer. There is no window manager here, so do what one would: maximise the main
# window and put the list at the lower right of it, where the viewer places it.
# Then show the lesson-data panel and present records 1 and 2 (Ctrl+N); the shot is
# taken while phrase 1 of record 2 is on screen.
if [ "$only" != czeladnik ]; then
"$work/Orlik" &
pids+=($!)
main=$(window_of "${pids[0]}" '^Orlik wer')
list=$(window_of "${pids[0]}" '^Pliki katalogu')
xdotool windowmove "$main" 0 0 windowsize "$main" "$screen_w" "$screen_h"
eval "$(xdotool getwindowgeometry --shell "$list")"
xdotool windowmove "$list" $((screen_w - WIDTH - 12)) $((screen_h - HEIGHT - 60))
sleep 1
xdotool mousemove 54 $((screen_h - 21)) click 1       # "Pokazuje/ukrywa panel danych"
sleep 0.5
xdotool mousemove 400 300
for wait in 3.5 0.8; do
  xdotool windowfocus "$main"
  xdotool key ctrl+n
  sleep "$wait"
done
shoot "$docs/orlik.png"
stop "${pids[0]}"
pids=()

fi

# Editor: "Baza" -> "Otwórz bazę" -> the sample lesson (the dialog starts in the
# program folder), the author code into "Wprowadź kod autora:", first record (Ctrl+P).
"$work/Czeladnik" &
pids+=($!)
editor=$(window_of "${pids[0]}" 'Czeladnik')
sleep 1
eval "$(xdotool getwindowgeometry --shell "$editor")"
xdotool mousemove $((X + 22)) $((Y + 10)) click 1     # menu "Baza"
sleep 0.5
xdotool key Down Down Return                           # "Otwórz bazę"
sleep 1.5
xdotool type --delay 60 "lekcje/angielski.db"
xdotool key Return
sleep 1.5
xdotool mousemove $((X + 593)) $((Y + 100)) click 1   # "Wprowadź kod autora:"
xdotool key ctrl+a
xdotool type --delay 60 "nauczyciel"
sleep 0.3
xdotool key ctrl+p
sleep 1
shoot "$docs/czeladnik.png" "${WIDTH}x${HEIGHT}+${X}+${Y}"
stop "${pids[0]}"
pids=()

# The quick commands: the same record, phrase 1 spoken into a file beside the lesson
# ("Powiedz"); the status bar says what was made.
"$work/Czeladnik" &
pids+=($!)
editor=$(window_of "${pids[0]}" 'Czeladnik')
sleep 1
eval "$(xdotool getwindowgeometry --shell "$editor")"
xdotool mousemove $((X + 22)) $((Y + 10)) click 1     # menu "Baza"
sleep 0.5
xdotool key Down Down Return                           # "Otwórz bazę"
sleep 1.5
xdotool type --delay 60 "lekcje/angielski.db"
xdotool key Return
sleep 1.5
xdotool mousemove $((X + 593)) $((Y + 100)) click 1   # "Wprowadź kod autora:"
xdotool key ctrl+a
xdotool type --delay 60 "nauczyciel"
sleep 0.3
xdotool key ctrl+p
sleep 1
xdotool mousemove $((X + 100)) $((Y + 314)) click 1   # into "Fraza 1:"
xdotool key Tab Tab space                              # voice field, then "Powiedz"
sleep 3
shoot "$docs/czeladnik-szybko.png" "${WIDTH}x${HEIGHT}+${X}+${Y}"
stop "${pids[0]}"
pids=()
