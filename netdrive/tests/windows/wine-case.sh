#!/usr/bin/env bash
# Runs a cross-built test program under wine: ctest's emulator for the Windows build
# (netdrive/test-windows.sh configures it).
#
# Debian's wine has no preloader, so wine claims the addresses it needs (the shared user data
# at 0x7ffe0000) only after the host has placed the program's heap, which address-space
# randomisation puts anywhere in the gigabyte above the wine binary. Now and then the heap
# lies there and wine ends at once with status 1 and no word. Without randomisation every
# process is laid out the same way on every run.
#
# A case that reported its pass and whose process then failed in the host loader's pass at
# exit ("Inconsistency detected by ld.so: dl-fini.c") is run once more, and says so; so is a case
# whose process lost its wine server ("wine client error: ... recvmsg") without a failure of its
# own reported: it never came to a result.
set -uo pipefail

wine=/usr/lib/wine/wine64
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

run() { setarch "$(uname -m)" -R "$wine" "$@" >"$out" 2>"$err"; }

run "$@"
status=$?
why=
if [ "$status" -ne 0 ] && grep -q '^\[  PASSED  \] ' "$out" &&
    grep -q '^Inconsistency detected by ld.so: dl-fini\.c' "$err"; then
    why="passed, then its process failed in the host loader at exit"
elif [ "$status" -ne 0 ] && ! grep -q '^\[  FAILED  \] ' "$out" && grep -q '^wine client error:' "$err"; then
    why="lost its wine server before a result"
fi
if [ -n "$why" ]; then
    cat "$out"
    cat "$err" >&2
    echo "sharemount-retry: $* $why; run once more"
    run "$@"
    status=$?
fi
cat "$out"
cat "$err" >&2
exit "$status"
