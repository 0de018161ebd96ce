#!/usr/bin/env bash
# Cross-builds Sharemount.dll with mingw-w64 and tests it under wine, headless:
#   - the core and adapter tests (GoogleTest, cross-built, run by ctest through wine),
#   - regsvr32 registration and the keys it writes,
#   - a VBScript that creates Sharemount.CSharemount and calls Connection and FirstConnection,
#   - the message wine's network provider brings about (1222), through the test recorder,
#   - regsvr32 /u removing every key again.
# Every wine process runs without address-space randomisation (see tests/windows/wine-case.sh,
# ctest's emulator here), and one wine server with its session lives from the prefix's creation
# to the end, so that no case starts or meets a session that is ending.
# Run from anywhere as root: bash netdrive/test-windows.sh. Ends with "N passed, M failed"
# and a non-zero status when anything failed.
set -uo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
passed=${SHAREMOUNT_PASSED:-0}
failed=${SHAREMOUNT_FAILED:-0}
# shellcheck source=../tools/wine-tests.sh
source "$ROOT/tools/wine-tests.sh"

# ---- the part that runs on the virtual display (see the end of the file) -----------------
wine_checks() {
    local prefix log
    prefix=$(mktemp -d /tmp/sharemount-wine.XXXXXX)
    log="$prefix.log"
    export LC_ALL=ko_KR.UTF-8
    unset SHAREMOUNT_RECORD
    # shellcheck disable=SC2064
    trap "'$WINESERVER' -k >/dev/null 2>&1; rm -rf '$prefix' '$log'" EXIT
    start_wine "$prefix" "$log"
    check "ANSI code page is 949" wine_query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP -- 949

    # The cross-built GoogleTest suites, one ctest test per case.
    wine_ctest netdrive 4 900 "$prefix/ctest.log"

    # Registration.
    local dll clsid iid libid
    dll=$(winpath "$BUILD/bin/Sharemount.dll")
    read -r libid iid clsid < <(grep -oiE 'uuid\([0-9a-f-]+\)' "$ROOT/netdrive/windows/sharemount.idl" |
        sed -E 's/uuid\((.*)\)/{\1}/' | tr 'a-f' 'A-F' | tr '\n' ' ')
    check "regsvr32 registers the DLL" timeout 120 "${NORANDOM[@]}" "$WINE" regsvr32 /s "$dll"
    check "ProgID names the class" wine_query 'HKCR\Sharemount.CSharemount\CLSID' /ve -- "$clsid"
    check "class names the ProgID" wine_query "HKCR\\CLSID\\$clsid\\ProgID" /ve -- Sharemount.CSharemount
    check "InprocServer32 is the DLL" wine_query "HKCR\\CLSID\\$clsid\\InprocServer32" /ve -- "$dll"
    check "ThreadingModel is Apartment" wine_query "HKCR\\CLSID\\$clsid\\InprocServer32" /v ThreadingModel -- Apartment
    check "class names the type library" wine_query "HKCR\\CLSID\\$clsid\\TypeLib" /ve -- "$libid"
    check "type library is registered" wine_query "HKCR\\TypeLib\\$libid\\1.0\\0\\win64" /ve -- Sharemount.dll
    check "interface is registered" wine_query "HKCR\\Interface\\$iid\\TypeLib" /ve -- "$libid"

    # A script creates the class by its ProgID. Wine's network provider answers 1222, so
    # both calls end in that message; the recorder writes it down instead of waiting for OK.
    local script="$prefix/drive_c/connect.vbs" record="$prefix/drive_c/record.txt" out
    local password='vbs-Secret-4711'
    cat >"$script" <<EOF
Option Explicit
Dim connector, mapped, first
Set connector = CreateObject("Sharemount.CSharemount")
mapped = connector.Connection("\\\\srv\\share", "Z", "scriptuser", "$password")
WScript.Echo "Connection " & TypeName(mapped) & " " & CStr(mapped)
first = connector.FirstConnection()
WScript.Echo "FirstConnection " & TypeName(first) & " " & CStr(CInt(first))
EOF
    out=$(SHAREMOUNT_RECORD='C:\record.txt' timeout 120 "${NORANDOM[@]}" "$WINE" cscript //nologo 'C:\connect.vbs' 2>&1 | tr -d '\r')
    echo "$out" | sed 's/^/cscript: /'
    check "Connection returns a Long, 2" grep -qx 'Connection Long 2' <<<"$out"
    check "FirstConnection returns a Boolean, false" grep -qx 'FirstConnection Boolean 0' <<<"$out"
    local expected='message.text	\\\\srv\\share라는\r\n네트워크가 존재하지 않습니다.'
    check "each call showed the 1222 message" test "$(grep -cxF "$expected" "$record" 2>/dev/null)" = 2
    check "nothing but that message was shown" test "$(grep -c '^message.text' "$record" 2>/dev/null)" = 2
    check "message box caption is the library's title" grep -qxF 'message.caption	Sharemount' "$record"

    # Unregistration leaves nothing behind.
    check "regsvr32 /u unregisters the DLL" timeout 120 "${NORANDOM[@]}" "$WINE" regsvr32 /s /u "$dll"
    check "ProgID key removed" wine_absent 'HKCR\Sharemount.CSharemount'
    check "class key removed" wine_absent "HKCR\\CLSID\\$clsid"
    check "type library key removed" wine_absent "HKCR\\TypeLib\\$libid"
    check "interface key removed" wine_absent "HKCR\\Interface\\$iid"

    # Wine writes its registry files when its server ends.
    "$WINESERVER" -k >/dev/null 2>&1
    "$WINESERVER" -w >/dev/null 2>&1
    check "the password was written nowhere" no_password "$password" "$record" "$prefix/system.reg" "$prefix/user.reg"
    finish
}

# wine_query KEY REG-QUERY-ARGS... -- TEXT: the value exists and holds TEXT (no case).
wine_query() {
    local key=$1 args=() text
    shift
    while [ "$1" != "--" ]; do args+=("$1"); shift; done
    text=$2
    timeout 60 "${NORANDOM[@]}" "$WINE" reg query "$key" "${args[@]}" 2>/dev/null | tr -d '\r' | grep -qiF -- "$text"
}

wine_absent() { ! timeout 60 "${NORANDOM[@]}" "$WINE" reg query "$1" >/dev/null 2>&1; }

# no_password PASSWORD FILE...: every file exists and none holds the password.
no_password() {
    local password=$1 file
    shift
    for file in "$@"; do
        [ -s "$file" ] || { echo "missing: $file"; return 1; }
    done
    ! grep -qrF -- "$password" "$@"
}

if [ "${1:-}" = "--on-display" ]; then
    wine_checks
fi

# ---- what a fresh Debian 12 machine lacks ---------------------------------------------------
packages=(cmake ninja-build googletest
          gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          mingw-w64-x86-64-dev mingw-w64-tools
          wine64 libwine-dev xvfb xauth locales)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    # No recommends: wine64 would bring the 32-bit wine, which changes the loader.
    if apt-get -o DPkg::Lock::Timeout=300 update -qq &&
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y -qq \
            --no-install-recommends "${missing[@]}" </dev/null >/tmp/sharemount-apt.log 2>&1; then
        pass "packages installed"
    else
        tail -20 /tmp/sharemount-apt.log
        fail "packages installed"
        finish
    fi
fi
if ! locale -a 2>/dev/null | grep -qix 'ko_KR.utf8'; then
    sed -i 's/^# *\(ko_KR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -qx 'ko_KR.UTF-8 UTF-8' /etc/locale.gen || echo 'ko_KR.UTF-8 UTF-8' >>/etc/locale.gen
    locale-gen >/dev/null 2>&1
fi
check "locale ko_KR.UTF-8 available" bash -c "locale -a | grep -qix 'ko_KR.utf8'"

# ---- the cross build ------------------------------------------------------------------------
cross_build Sharemount sharemount_core_tests sharemount_adapter_tests

imports=$(x86_64-w64-mingw32-objdump -p "$BUILD/bin/Sharemount.dll" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
echo "imports: $(echo $imports)"
check "DLL needs only system DLLs" bash -c "! grep -qvxE '(advapi32|gdi32|kernel32|mpr|msvcrt|ole32|oleaut32|user32)\.dll' <<<'$imports'"
exports=$(x86_64-w64-mingw32-objdump -p "$BUILD/bin/Sharemount.dll" |
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | grep -oE 'Dll[A-Za-z]+' | sort | tr '\n' ' ')
check "DLL exports the four entry points" test "$exports" = \
    "DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer "

# ---- everything that needs wine runs on a virtual display -----------------------------------
SHAREMOUNT_PASSED=$passed SHAREMOUNT_FAILED=$failed \
    xvfb-run -a -s "-screen 0 1024x768x24" bash "${BASH_SOURCE[0]}" --on-display </dev/null
status=$?
if [ $status -ne 0 ] && [ $status -ne 1 ]; then
    # The display or the shell itself broke down before the summary.
    echo "the checks on the virtual display ended with status $status"
    echo "$passed passed, $((failed + 1)) failed"
fi
exit $status
