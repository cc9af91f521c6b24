#!/usr/bin/env bash
# Builds the Debian package with cpack and checks it: file name, layout (dpkg-deb -c),
# dependencies computed from the binaries, lintian without errors, AppStream metadata
# valid (appstreamcli validate).
#   check_deb.sh <cpack> <CPackConfig.cmake> <output folder> <version> <program folder> <lekcja built: 0|1> <AppStream id prefix>
set -euo pipefail
cpack=$1 config=$2 out=$3 version=$4 program=$5 with_lekcja=$6 appid=$7

fail=0
bad() { echo "FAIL: $*" >&2; fail=1; }

rm -rf "$out"
mkdir -p "$out"
if ! "$cpack" -G DEB --config "$config" -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log" >&2
  exit 1
fi

arch=$(dpkg --print-architecture)
deb="$out/orlik_${version}_${arch}.deb"
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ "${debs[0]}" = "$deb" ] || { bad "expected one package $deb, got: ${debs[*]}"; exit 1; }
echo "package: $deb"

dpkg-deb -c "$deb" >"$out/contents"
# Paths without the leading "./", and the mode and owner of each.
awk '{ p = $6; sub(/^\.\//, "", p); sub(/\/$/, "", p); print p }' "$out/contents" | sort >"$out/paths"

want=(
  usr/bin/orlik usr/bin/czeladnik
  usr/share/orlik/Orlik.rtf usr/share/orlik/Czeladnik.rtf usr/share/orlik/lekcja/angielski.db
  usr/share/applications/orlik.desktop usr/share/applications/czeladnik.desktop
  usr/share/icons/hicolor/scalable/apps/orlik.svg usr/share/icons/hicolor/scalable/apps/czeladnik.svg
  usr/share/metainfo/$appid.Orlik.metainfo.xml usr/share/metainfo/$appid.Czeladnik.metainfo.xml
  usr/share/man/man1/orlik.1.gz usr/share/man/man1/czeladnik.1.gz
  usr/share/man/pl/man1/orlik.1.gz usr/share/man/pl/man1/czeladnik.1.gz
  usr/share/doc/orlik/copyright usr/share/doc/orlik/changelog.gz
)
if [ "$with_lekcja" = 1 ]; then
  want+=(usr/bin/lekcja usr/share/man/man1/lekcja.1.gz usr/share/man/pl/man1/lekcja.1.gz)
fi
for p in "${want[@]}"; do grep -qx "$p" "$out/paths" || bad "missing $p"; done

# Every file of the built sample lesson, sounds included, and nothing else there.
(cd "$program/lekcje" && find . -type f \( -name '*.db' -o -name '*.mp3' -o -name '*.wav' \) \
   | sed 's|^\./|usr/share/orlik/lekcja/|' | sort) >"$out/lesson.want"
grep '^usr/share/orlik/lekcja/.' "$out/paths" >"$out/lesson.got" || true
diff -u "$out/lesson.want" "$out/lesson.got" || bad "sample lesson files differ from the build's"
grep -q '\.mp3$\|\.wav$' "$out/lesson.got" || bad "the sample lesson has no recordings"

# FHS only: everything under usr/, commands in lower case, no settings file shipped.
grep -v '^usr\(/\|$\)' "$out/paths" | grep -v '^\.\?$' && bad "files outside /usr"
grep '^usr/bin/.*[A-Z]' "$out/paths" && bad "command names must be lower case"
grep -i 'orlik\.ini$' "$out/paths" && bad "a settings file is shipped"
awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' "$out/contents" || bad "files not owned by root"
awk '$6 ~ /^\.\/usr\/bin\/./ && $1 != "-rwxr-xr-x" { print; bad = 1 } END { exit bad }' "$out/contents" \
  || bad "programs not mode 755"

# Desktop entries name the commands and themed icons, not paths of the build.
x=$(mktemp -d)
trap 'rm -rf "$x"' EXIT
dpkg-deb -x "$deb" "$x"
for app in orlik czeladnik; do
  entry="$x/usr/share/applications/$app.desktop"
  grep -qx "Exec=$app" "$entry" || bad "$app.desktop: Exec is not the command"
  grep -qx "Icon=$app" "$entry" || bad "$app.desktop: Icon is not the themed name"
  grep -q '^Path=' "$entry" && bad "$app.desktop: a working folder is named"
done

# Dependencies come from the binaries.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6widgets6 libsqlite3-0 libturbojpeg0 libsdl2-mixer-2.0-0 libc6; do
  grep -q "\b$lib\b" <<<"$depends" || bad "Depends lacks $lib"
done

echo "--- appstreamcli validate"
appstreamcli validate --no-net "$x"/usr/share/metainfo/*.metainfo.xml || bad "AppStream metadata not valid"

echo "--- lintian"
lintian --fail-on error "$deb" || bad "lintian reports errors"

[ $fail -eq 0 ] && echo "package checks passed"
exit $fail
