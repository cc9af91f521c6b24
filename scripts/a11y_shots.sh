#!/bin/sh
# Screenshots of the keyboard's focus frame and of the high-contrast choice, taken
# from the real programs under a virtual X server:
#   xvfb-run -a -s "-screen 0 1280x1024x24" scripts/a11y_shots.sh build/program OUTDIR
# The program folder is copied first, so its settings file stays as it was.
set -eu
PROGRAM="$1"
OUT="$2"
mkdir -p "$OUT"
WORK=$(mktemp -d)
PID=
trap 'kill "$PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT
cp -r "$PROGRAM"/. "$WORK"/
rm -f "$WORK/Orlik.ini"
printf '[Plik]\nNazwa=%s/lekcje/angielski.db\n' "$WORK" > "$WORK/Orlik.ini"
export SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb

wait_for() {
  i=0
  until xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; do
    i=$((i + 1)); [ "$i" -gt 100 ] && { echo "no window $1" >&2; exit 1; }
    sleep 0.2
  done
}
focused_name() { xdotool getwindowfocus getwindowname 2>/dev/null || echo "?"; }

"$WORK/Orlik" & PID=$!
wait_for 'Orlik wer. 1.0'
wait_for 'Pliki katalogu'
MAIN=$(xdotool search --onlyvisible --name 'Orlik wer. 1.0' | head -n1)
xdotool windowfocus --sync "$MAIN"
sleep 0.5
import -window root "$OUT/orlik_rest.png"
# Ctrl+N shows record 1: the phrase windows appear, the keyboard stays in Orlik.
xdotool key ctrl+n
sleep 0.5
echo "focus after Ctrl+N: $(focused_name)"
import -window root "$OUT/orlik_phrase.png"
# Tab to the display-time field: the focus frame.
for _ in 1 2 3 4 5 6 7 8; do xdotool key Tab; sleep 0.1; done
sleep 0.3
import -window root "$OUT/orlik_focus.png"
# Ustawienia → Wysoki kontrast (the last item) from the keyboard.
xdotool key alt+u
sleep 0.3
xdotool key Up Return
sleep 0.5
import -window root "$OUT/orlik_contrast.png"
kill "$PID"; wait "$PID" 2>/dev/null || true
grep -A1 Dostepnosc "$WORK/Orlik.ini" || true

"$WORK/Czeladnik" & PID=$!
wait_for 'Czeladnik'
ED=$(xdotool search --onlyvisible --name 'Czeladnik' | head -n1)
xdotool windowfocus --sync "$ED"
sleep 0.5
xdotool key Tab
sleep 0.3
import -window root "$OUT/czeladnik_focus.png"
xdotool key alt+e
sleep 0.4
import -window root "$OUT/czeladnik_menu.png"
xdotool key Escape
kill "$PID"; wait "$PID" 2>/dev/null || true
echo "shots in $OUT"
