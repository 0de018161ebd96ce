# Sourced by the test scripts that run cross-built programs under wine (netdrive/test-windows.sh,
# tests/desks/test-desks.sh): the tally of checks, the mingw-w64 cross build, one wine server for
# the whole run, and the cross-built GoogleTest suites through ctest. The script that sources it
# sets ROOT (the repository) first, and `passed`/`failed` when it carries a tally over.

BUILD="$ROOT/build-win"
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
# Every wine process runs without address-space randomisation: wine's loader needs its fixed
# addresses free (see netdrive/tests/windows/wine-case.sh, ctest's emulator here).
NORANDOM=(setarch "$(uname -m)" -R)
passed=${passed:-0}
failed=${failed:-0}

pass() { passed=$((passed + 1)); echo "ok      $1"; }
fail() { failed=$((failed + 1)); echo "FAILED  $1"; }
check() {  # check NAME COMMAND...: one check, passed when the command succeeds
    local name=$1
    shift
    if "$@"; then pass "$name"; else fail "$name"; fi
}
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}

winpath() { printf 'Z:%s' "${1//\//\\}"; }

# cross_build TARGET...: builds the targets for Windows in $BUILD; the run ends when that fails.
cross_build() {
    local log
    log=$(mktemp /tmp/cross-build.XXXXXX)
    if cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
            -DCMAKE_CROSSCOMPILING_EMULATOR="$ROOT/netdrive/tests/windows/wine-case.sh" >"$log" 2>&1 &&
        cmake --build "$BUILD" --target "$@" >>"$log" 2>&1; then
        rm -f "$log"
        pass "cross build"
    else
        tail -40 "$log"
        rm -f "$log"
        fail "cross build"
        finish
    fi
}

# start_wine PREFIX LOG: a new 64-bit prefix and one wine server for the rest of the run. Debian's
# wineserver ends as soon as no wine process is left, and the next one boots a new session;
# between two cases that can happen at any moment. This one stays until killed. The run ends
# when the prefix cannot be made.
start_wine() {
    export WINEPREFIX="$1" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    "${NORANDOM[@]}" "$WINESERVER" -p >"$2" 2>&1
    timeout 300 "${NORANDOM[@]}" "$WINE" wineboot -i >>"$2" 2>&1
    local status=$?
    if [ $status -eq 0 ] && { [ -f "$WINEPREFIX/system.reg" ] || [ -d "$WINEPREFIX/drive_c/windows" ]; }; then
        pass "wine prefix created"
    else
        cat "$2"
        echo "wineboot ended with status $status; free space where the prefix is:"
        df -h "$WINEPREFIX" | tail -1
        fail "wine prefix created"
        finish
    fi
}

# wine_ctest LABEL JOBS SECONDS LOG: the cross-built suites of a ctest label, one case each in
# the tally; the cases run a second time (see netdrive/tests/windows/wine-case.sh) are named.
wine_ctest() {
    local label=$1 jobs=$2 seconds=$3 log=$4 summary total bad
    (cd "$BUILD" && timeout "$seconds" ctest -L "$label" --output-on-failure -j"$jobs") >"$log" 2>&1
    summary=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
    if [ -n "$summary" ]; then
        total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
        bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$summary")
        passed=$((passed + total - bad))
        failed=$((failed + bad))
        echo "ctest:  $summary"
        grep -h '^sharemount-retry: ' "$BUILD/Testing/Temporary/LastTest.log" 2>/dev/null | sed 's/^sharemount-retry: /retried: /'
        [ "$bad" -eq 0 ] || grep -E -A30 '\*\*\*(Failed|Timeout|Exception)|Errors while' "$log"
    else
        fail "ctest ran the cross-built tests ($label)"
        tail -40 "$log"
    fi
}
