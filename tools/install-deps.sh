#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test mixyard.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-serialport-dev qt6-charts-dev qt6-translations-l10n
  libgtest-dev libbenchmark-dev
  xvfb xauth x11-utils xdotool imagemagick fonts-nanum fonts-dejavu-core libfontconfig-dev socat
  ibus ibus-hangul dbus-daemon libqt6gui6
  cups-daemon cups-client cups-filters poppler-utils libxlsxwriter-dev python3-openpyxl
  python3 python3-dbfread python3-dbf gdal-bin libshp-dev
  clang-16 libclang-rt-16-dev
  samba qemu-system-x86 busybox-static kmod cpio file
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  googletest wine64
  postgresql libpq-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=300 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${missing[@]}"
