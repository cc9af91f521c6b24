#!/usr/bin/env bash
# Installs every Debian package that the build, the programs and the tests need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git ccache
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libqt6svg6
  qt6-image-formats-plugins qt6-charts-dev libqt6opengl6-dev
  libgl1-mesa-dev
  libsqlite3-dev sqlite3
  libturbojpeg0-dev
  libsdl2-mixer-dev
  libsimpleini-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool imagemagick x11-utils
  espeak-ng sox lame libsox-fmt-mp3
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2
  dpkg-dev file lintian appstream
  universal-ctags
  gcovr
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
