#!/usr/bin/env bash
# Builds the fuzz preset and runs fuzz_table over the seed corpus for SECONDS (default 60).
#
#   fuzz/run.sh [SECONDS]        FUZZ_JOBS=N runs N fuzzing processes side by side (default 1)
#
# New inputs go to build-fuzz/corpus/table (the seeds in fuzz/corpus/table are left as they are);
# a finding is written to build-fuzz/findings/ and the script exits non-zero. Reproduce one with
#   build-fuzz/bin/fuzz_table build-fuzz/findings/crash-...
set -euo pipefail
seconds=${1:-60}
jobs=${FUZZ_JOBS:-1}
cd "$(dirname "$0")/.."

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_table

mkdir -p build-fuzz/corpus/table build-fuzz/findings
rm -f build-fuzz/findings/*
options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192
         -artifact_prefix=build-fuzz/findings/ -print_final_stats=1)
if [ "$jobs" -gt 1 ]; then
  options+=(-fork="$jobs" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0)
fi
status=0
build-fuzz/bin/fuzz_table "${options[@]}" build-fuzz/corpus/table fuzz/corpus/table || status=$?

if [ "$status" -ne 0 ] || [ -n "$(ls -A build-fuzz/findings)" ]; then
  echo "fuzz_table: finding(s) in build-fuzz/findings/ (exit $status)" >&2
  ls -l build-fuzz/findings >&2
  exit 1
fi
echo "fuzz_table: no findings in ${seconds}s"
