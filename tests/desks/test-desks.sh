#!/usr/bin/env bash
# The table store on Windows desks, under wine, and beside a Linux desk on one folder:
#   - the store's and the tables layer's tests, cross-built with mingw-w64, one ctest case each;
#   - two Windows desks storm one indexed table at once;
#   - a Linux desk and a Windows desk storm one indexed table at once: wine mirrors a Windows
#     lock as a POSIX lock on the same bytes, so the two exclude each other only because both
#     lock the same offsets;
#   - a Windows desk killed part-way through its appends: the next open, from either side, is
#     sound or mended by an exclusive open with repair, and no reported record is lost.
# Every storm also asks, before each read, for a shared lock over the table's data bytes: on
# Windows a desk's lock there would make the other desk's reads fail (see DeskWorker.cpp).
# Every wine process runs without address-space randomisation, and one wine server lives from
# the prefix's creation to the end (tools/wine-tests.sh).
# Needs the native build (build/bin/desk_worker). Run from anywhere: bash tests/desks/test-desks.sh;
# ends with "N passed, M failed" and a non-zero status when anything failed.
set -uo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../../tools/wine-tests.sh
source "$ROOT/tools/wine-tests.sh"
NATIVE="$ROOT/build/bin/desk_worker"
WINDOWS="$BUILD/bin/desk_worker.exe"
STORM=${DESK_STORM:-200}     # appends per desk and storm
KILLS=${DESK_KILLS:-4}       # Windows writers killed at a random moment
STOPS=${DESK_STOPS:-48}      # Windows writers ended at one write call after another

cross_build desk_worker dbf_windows_tests tables_windows_tests
[ -x "$NATIVE" ] || { fail "native desk worker built ($NATIVE)"; finish; }

work=$(mktemp -d /tmp/desks.XXXXXX)
# shellcheck disable=SC2064
trap "'$WINESERVER' -k >/dev/null 2>&1; rm -rf '$work'" EXIT
start_wine "$work/prefix" "$work/wine.log"
wine_ctest store-windows 2 1200 "$work/ctest.log"

# ---- the desks ----------------------------------------------------------------------------------
# desk linux|windows TABLE ARGS...: one desk's run of the worker on TABLE.
desk() {
    local side=$1 table=$2
    shift 2
    if [ "$side" = windows ]; then
        "${NORANDOM[@]}" "$WINE" "$WINDOWS" "$(winpath "$table")" "$@"
    else
        "$NATIVE" "$table" "$@"
    fi
}

# storm NAME SIDE SIDE: two desks append and overwrite at once; then every record is there once,
# count, size and end mark agree and every index file equals a rebuild, as both sides see it.
storm() {
    local name=$1 first=$2 second=$3 folder="$work/$1"
    mkdir -p "$folder"
    local table="$folder/T.DBF"
    desk linux "$table" create 20 || { fail "$name: table made"; return; }
    desk "$first" "$table" storm A "$STORM" 11 >"$folder/a.out" 2>"$folder/a.err" &
    local a=$!
    desk "$second" "$table" storm B "$STORM" 12 >"$folder/b.out" 2>"$folder/b.err" &
    local b=$!
    local sa=0 sb=0
    wait "$a" || sa=$?
    wait "$b" || sb=$?
    if [ "$sa" -eq 0 ] && [ "$sb" -eq 0 ]; then
        pass "$name: both desks finished ($first, $second)"
    else
        fail "$name: both desks finished ($first $sa, $second $sb)"
        cat "$folder/a.err" "$folder/b.err"
    fi
    local side
    for side in linux windows; do
        if desk "$side" "$table" check 20 "A:$STORM" "B:$STORM" 2>"$folder/check.err"; then
            pass "$name: every record once, indexes equal a rebuild (read on $side)"
        else
            fail "$name: every record once, indexes equal a rebuild (read on $side)"
            head -20 "$folder/check.err"
        fi
    done
}

storm "two Windows desks" windows windows
storm "a Linux and a Windows desk" linux windows

# A Windows writer killed part-way: what it reported is there, and the next open (Linux and
# Windows in turn) mends what the kill left. The first rounds kill the wine process at a random
# moment; the others end it at a write call (the store's WriteFault seam), each round one call
# later than the one before, so that together they stop a writer at every step of a change.
kills_landed=0
folder="$work/kill"
mkdir -p "$folder"
table="$folder/T.DBF"
desk linux "$table" create 20
reported_before=0
stop_base=$((60 + RANDOM % 60))
for round in $(seq 1 $((KILLS + STOPS))); do
    tag="K$round"
    stop=()
    [ "$round" -gt "$KILLS" ] && stop=($((stop_base + round - KILLS - 1)))
    # Started directly, not through desk(), so that $! is the wine process itself.
    "${NORANDOM[@]}" "$WINE" "$WINDOWS" "$(winpath "$table")" storm "$tag" 100000 "$round" "${stop[@]}" \
        >"$folder/out" 2>"$folder/err" &
    writer=$!
    if [ ${#stop[@]} -eq 0 ]; then
        wait_for=$((5 + RANDOM % 40))
        for _ in $(seq 1 600); do
            [ "$(wc -l <"$folder/out")" -ge "$wait_for" ] && break
            sleep 0.05
        done
        sleep "0.0$((RANDOM % 10))"
        kill -KILL "$writer" 2>/dev/null
    fi
    wait "$writer" 2>/dev/null
    status=$?
    reported=$(wc -l <"$folder/out")
    if [ "$status" -eq 137 ] || [ "$status" -eq 86 ]; then
        kills_landed=$((kills_landed + 1))
    else # the writer ended before the kill: say how, for the tally's failure below
        echo "round $round: the writer ended with status $status after $reported records"
        tail -5 "$folder/err"
    fi
    side=linux
    [ $((round % 2)) -eq 0 ] && side=windows
    if outcome=$(desk "$side" "$table" mend 2>"$folder/mend.err"); then
        pass "kill $round: the next open on $side is $(tr -d '\r' <<<"$outcome") ($reported records reported)"
    else
        fail "kill $round: the next open on $side is sound or mended"
        cat "$folder/mend.err"
    fi
    expected+=("$tag:$reported+")
    [ "$reported" -gt 0 ] && reported_before=1
    # After each kill, not only at the end: a later writer may rebuild what a kill left wrong.
    if ! desk "$side" "$table" check 20 "${expected[@]}" 2>"$folder/check.err"; then
        fail "kill $round: every reported record once, indexes equal a rebuild (read on $side)"
        head -20 "$folder/check.err"
    fi
done
for side in linux windows; do
    if desk "$side" "$table" check 20 "${expected[@]}" 2>"$folder/check.err"; then
        pass "after $((KILLS + STOPS)) kills: every reported record once, indexes equal a rebuild (read on $side)"
    else
        fail "after $((KILLS + STOPS)) kills: every reported record once, indexes equal a rebuild (read on $side)"
        head -20 "$folder/check.err"
    fi
done
if [ "$kills_landed" -eq $((KILLS + STOPS)) ] && [ "$reported_before" -eq 1 ]; then
    pass "every kill landed while the writer was writing"
else
    fail "every kill landed while the writer was writing ($kills_landed of $((KILLS + STOPS)))"
fi
finish
