#!/bin/sh
# Starts the real viewer from a prepared program folder (settings naming a lesson)
# and checks that its main window and its list window appear.
set -eu
ORLIK="$1"
MAKE_LESSON="$2"
WORK=$(mktemp -d)
trap 'kill -9 "$PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT
PID=
cp "$ORLIK" "$WORK/Orlik"
"$MAKE_LESSON" "$WORK"
printf '[Plik]\nNazwa=%s/lekcja.db\n' "$WORK" > "$WORK/Orlik.ini"
# A real window under the X server, whatever platform the test run was given.
QT_QPA_PLATFORM=xcb "$WORK/Orlik" &
PID=$!
found() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
i=0
until found 'Orlik wer. 1.0' && found 'Pliki katalogu'; do
  i=$((i + 1))
  if [ "$i" -gt 100 ] || ! kill -0 "$PID" 2>/dev/null; then
    echo "viewer windows did not appear" >&2
    exit 1
  fi
  sleep 0.2
done
xwininfo -id "$(xdotool search --onlyvisible --name 'Pliki katalogu' | head -n1)" | grep -q 'Map State: IsViewable'
echo "main window and list window are shown"
kill "$PID"
i=0
while kill -0 "$PID" 2>/dev/null && [ "$i" -lt 20 ]; do i=$((i + 1)); sleep 0.1; done
kill -9 "$PID" 2>/dev/null || true
wait "$PID" 2>/dev/null || true
exit 0
