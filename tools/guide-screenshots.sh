#!/usr/bin/env bash
# Runs the rehearsed plant day (tests/rehearsal) and keeps the screenshots it takes on the way
# in docs/guide/, where the operator's guide shows them.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/bin/mixyard ] || tools/build.sh default >/dev/null
run_dir="$(mktemp -d)"
trap 'rm -rf "$run_dir"' EXIT
/usr/bin/python3 tests/rehearsal/rehearsal.py --source . --bin build/bin --run "$run_dir/day" --shots docs/guide
