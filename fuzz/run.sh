#!/usr/bin/env bash
# Builds the fuzz preset and runs each fuzz target over its seed corpus for SECONDS (default 60):
# fuzz_table (table files) and fuzz_panel (bytes from the batching panels).
#
#   fuzz/run.sh [SECONDS] [TARGET...]   FUZZ_JOBS=N runs N fuzzing processes side by side (default 1)
#
# New inputs go to build-fuzz/corpus/NAME (the seeds in fuzz/corpus/NAME are left as they are);
# a finding is written to build-fuzz/findings/ and the script exits non-zero. Reproduce one with
#   build-fuzz/bin/fuzz_NAME build-fuzz/findings/crash-...
set -euo pipefail
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(table panel)
jobs=${FUZZ_JOBS:-1}
cd "$(dirname "$0")/.."

cmake --preset fuzz >/dev/null
for name in "${targets[@]}"; do
  cmake --build --preset fuzz --target "fuzz_$name"
done

mkdir -p build-fuzz/findings
rm -f build-fuzz/findings/*
failed=0
for name in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$name"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192
           -artifact_prefix=build-fuzz/findings/ -print_final_stats=1)
  if [ "$jobs" -gt 1 ]; then
    options+=(-fork="$jobs" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0)
  fi
  status=0
  "build-fuzz/bin/fuzz_$name" "${options[@]}" "build-fuzz/corpus/$name" "fuzz/corpus/$name" || status=$?
  if [ "$status" -ne 0 ] || [ -n "$(ls -A build-fuzz/findings)" ]; then
    echo "fuzz_$name: finding(s) in build-fuzz/findings/ (exit $status)" >&2
    ls -l build-fuzz/findings >&2
    failed=1
    break
  fi
  echo "fuzz_$name: no findings in ${seconds}s"
done
exit "$failed"
