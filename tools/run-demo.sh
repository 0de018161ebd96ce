#!/usr/bin/env bash
# Installs what is missing, builds, lays out a demo working folder in ./demo (kept between
# runs) and starts the program there, with the panel simulator playing plant 1's batching panel
# on a pty pair: demo/ports.chu links port 1 to the pty, and config.chu's port digit of plant 1
# is 1 so that the port is opened. The simulator and socat are stopped when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh default
if [ ! -e demo/config.chu ]; then
  build/bin/mixyard --init demo --demo
fi
# A day with a few orders to put into the queue (a day that has orders is left as it is).
build/bin/mixyard --demo-day demo
# config.chu: position 2 (the port of a single plant) and position 9 (port 1's digit) are "1".
printf '1' | dd of=demo/config.chu bs=1 seek=1 conv=notrunc status=none
printf '1' | dd of=demo/config.chu bs=1 seek=8 conv=notrunc status=none

link_dir=$(mktemp -d)
socat "pty,raw,echo=0,link=$link_dir/plant1" "pty,raw,echo=0,link=$link_dir/panel1" &
socat_pid=$!
sim_pid=
stop() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  kill "$socat_pid" 2>/dev/null || true
  rm -rf "$link_dir"
}
trap stop EXIT
for _ in $(seq 100); do
  [ -e "$link_dir/plant1" ] && [ -e "$link_dir/panel1" ] && break
  sleep 0.1
done
# ports.chu: plant 1's port on the pty; other lines are kept.
touch demo/ports.chu
grep -v '^[[:space:]]*1[[:space:]]*=' demo/ports.chu > demo/ports.chu.new || true
echo "1=$link_dir/plant1" >> demo/ports.chu.new
mv demo/ports.chu.new demo/ports.chu

build/bin/panelsim --device "$link_dir/panel1" --workdir demo --plant 1 &
sim_pid=$!
build/bin/mixyard --workdir demo
