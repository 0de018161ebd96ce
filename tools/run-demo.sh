#!/usr/bin/env bash
# Installs what is missing, builds, lays out a demo working folder in ./demo (kept between
# runs) and starts the program there.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh default
if [ ! -e demo/config.chu ]; then
  build/bin/mixyard --init demo --demo
fi
exec build/bin/mixyard --workdir demo
