#!/usr/bin/env bash
# Lays out a demo working folder, starts the program on a virtual X display, waits for its
# window, saves a PNG of the screen and prints the PNG's path.
#   tools/screenshot.sh [OUT.png] [WORKDIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-$(mktemp --suffix=.png)}"
workdir="${2:-$(mktemp -d)}"
bin=build/bin/mixyard
[ -x "$bin" ] || tools/build.sh default >/dev/null
[ -e "$workdir/config.chu" ] || "$bin" --init "$workdir" --demo >/dev/null

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY="$display"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

QT_QPA_PLATFORM=xcb "$bin" --workdir "$workdir" >/dev/null 2>&1 &
app=$!
for _ in $(seq 100); do
  xwininfo -root -tree 2>/dev/null | grep -q '레미콘 출하관리 시스템' && break
  sleep 0.1
done
sleep 1 # let the window paint
import -window root "$out"
echo "$out"
