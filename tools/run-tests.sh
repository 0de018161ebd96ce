#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit, interop and GUI tests
# through ctest, the same under the address and undefined-behaviour sanitizers, a short fuzz
# run of the table parser, the Windows component and the table store under wine, and the table
# store on a real SMB share (two workstations in a qemu guest).
set -euo pipefail
cd "$(dirname "$0")/.."

# The builds here and the temporary folders (wine prefixes, the guest, the demo days) take about
# 6 GB. A disk that fills on the way fails some later step with a message that does not say why.
need_gb=8
for dir in . "${TMPDIR:-/tmp}"; do
  free_gb=$(df -Pk "$dir" | awk 'NR == 2 { print int($4 / 1048576) }')
  if [ "$free_gb" -lt "$need_gb" ]; then
    echo "only $free_gb GB free on the disk of $(cd "$dir" && pwd); the build and the tests need $need_gb GB" >&2
    exit 1
  fi
done

tools/install-deps.sh

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"

tools/build.sh default
ctest --preset default

tools/build.sh asan
ctest --preset asan

if [ -x fuzz/run.sh ]; then
  fuzz/run.sh "${FUZZ_SECONDS:-60}"
fi

if [ -f netdrive/test-windows.sh ]; then
  bash netdrive/test-windows.sh
fi
# The table store on Windows desks under wine, and beside a Linux desk on one folder.
bash tests/desks/test-desks.sh

# The table store on a real SMB share: a private smbd and a qemu guest with two sessions.
tools/smb-guest/test.sh
