#!/usr/bin/env bash
# run_hosts.sh: builds the tiny hosts against an installed SDK, and nothing else, and runs them.
#
#   tests/sdk/run_hosts.sh <sdk> <work folder>      (tools/test.sh runs it as the `sdk` suite)
#
# <sdk> holds posix/ and win32/, each as `cmake --install` laid it out. The hosts:
#   find_package   Linux, CMake project tests/sdk with find_package(Wendax) and Wendax::wendax
#   pkg-config     Linux, the compiler with `pkg-config --cflags --libs wendax`; it needs the soname
#   mingw          Windows, linked with lib/libwendax.dll.a, run under Wine
#   msvc-lib       Windows, linked with lib/wendax.lib (the MSVC import library), run under Wine
#   by-ordinal     Windows, LoadLibrary and GetProcAddress by ordinal, no import library, under Wine
# Each Windows host runs in a folder of its own with bin/wendax.dll copied beside it, as a host
# ships it. Set WX_SDK_NO_WINE=1 to count the Windows hosts as failed without running them (no Wine
# prefix). Prints one line per host, then "checks: N passed, M failed"; exit code 0 when all passed.
set -uo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SDK=$(cd "$1" && pwd)
WORK=$2
TIMEOUT=${WX_SDK_TIMEOUT:-120}   # seconds for one host's build and run

CFLAGS=(-std=c99 -Wall -Wextra -Werror -pedantic -O1)
MINGW_CC=$(command -v i686-w64-mingw32-gcc-win32 || command -v i686-w64-mingw32-gcc)
MINGW_OBJDUMP=$(command -v i686-w64-mingw32-objdump)

find_package_host() {
    local generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    cmake -S "$HERE" -B "$WORK/find_package" "${generator[@]}" -DCMAKE_PREFIX_PATH="$SDK/posix" &&
        cmake --build "$WORK/find_package" &&
        "$WORK/find_package/wendax_sdk_host"
}

pkg_config_host() {
    local dir=$WORK/pkg-config
    mkdir -p "$dir"
    export PKG_CONFIG_PATH=$SDK/posix/lib/pkgconfig
    local flags libdir
    flags=$(pkg-config --cflags --libs wendax) && libdir=$(pkg-config --variable=libdir wendax) || return 1
    # shellcheck disable=SC2086 # the flags are words
    cc "${CFLAGS[@]}" "$HERE/host.c" $flags -Wl,-rpath,"$libdir" -o "$dir/host" || return 1
    # Linked by the soname, not by the unversioned development link.
    readelf -d "$dir/host" | grep -q 'Shared library: \[libwendax\.so\.1\]' ||
        { echo "the host does not need libwendax.so.1"; return 1; }
    "$dir/host"
}

# Builds a Windows host in its own folder beside a copy of the SDK's DLL and runs it under Wine.
windows_host() {   # name, source, link arguments...
    local name=$1 source=$2
    shift 2
    local dir=$WORK/$name
    mkdir -p "$dir"
    cp "$SDK/win32/bin/wendax.dll" "$dir/" &&
        "$MINGW_CC" "${CFLAGS[@]}" -I"$SDK/win32/include" "$HERE/$source" "$@" -o "$dir/host.exe" || return 1
    if [[ $source == host_by_ordinal.c ]] && "$MINGW_OBJDUMP" -p "$dir/host.exe" | grep -qi 'DLL Name: wendax\.dll'; then
        echo "the host imports wendax.dll instead of loading it"
        return 1
    fi
    [[ ${WX_SDK_NO_WINE:-0} == 1 ]] && { echo "not run: no Wine prefix"; return 1; }
    (cd "$dir" && wine host.exe </dev/null)
}

# One host: builds it and runs it (the script calls itself with --one under a time limit).
one_host() {   # name
    case $1 in
        find_package) find_package_host ;;
        pkg-config) pkg_config_host ;;
        mingw) windows_host mingw host.c -L"$SDK/win32/lib" -lwendax ;;
        msvc-lib) windows_host msvc-lib host.c "$SDK/win32/lib/wendax.lib" ;;
        by-ordinal) windows_host by-ordinal host_by_ordinal.c ;;
        *) echo "no host $1"; return 1 ;;
    esac
}

run_host() {   # name
    local name=$1
    local log=$WORK/$name.log
    if timeout --kill-after=10 "$TIMEOUT" "$HERE/run_hosts.sh" "$SDK" "$WORK" --one "$name" >"$log" 2>&1; then
        echo "pass" >"$WORK/$name.result"
    else
        echo "fail" >"$WORK/$name.result"
    fi
    sed -i 's/\r$//' "$log"
}

if [[ ${3:-} == --one ]]; then
    one_host "$4"
    exit
fi

rm -rf "$WORK"
mkdir -p "$WORK"
HOSTS=(find_package pkg-config mingw msvc-lib by-ordinal)
for name in "${HOSTS[@]}"; do
    run_host "$name" &
done
wait

passed=0 failed=0
for name in "${HOSTS[@]}"; do
    if [[ $(cat "$WORK/$name.result" 2>/dev/null) == pass ]]; then
        ((++passed))
        echo "$name: passed"
    else
        ((++failed))
        echo "$name: FAILED (log: $WORK/$name.log)"
        tail -n 30 "$WORK/$name.log" | sed 's/^/  /'
    fi
done
echo "checks: $passed passed, $failed failed"
((failed == 0))
