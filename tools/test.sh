#!/usr/bin/env bash
# test.sh: builds and runs every suite (what `make test` does).
#
#   posix       build/posix, the native GoogleTest executables
#   posix-asan  build/posix-asan (-DWX_SANITIZE=ON), the same tests under ASan and UBSan
#   exports     the export-table check (built in build/posix) over the SDK's wendax.dll: names,
#               ordinals, system imports only, stripped
#   sdk         `cmake --install` of build/posix and build/win32 into build/sdk, and tiny hosts
#               built against that SDK alone (tests/sdk/run_hosts.sh), the Windows ones under Wine
#   corpus      tests/corpus: every call of the export table run by the posix build and, under Wine,
#               by the win32 build; the two outputs compared byte for byte
#   win32       build/win32, the cross-built tests under Wine (prefix build/wineprefix)
#
# The three builds run side by side, each suite's tests as soon as its build is done; the SDK is
# installed and checked as soon as posix and win32 are built. Every
# GoogleTest executable runs once, directly. Logs go to build/logs/. The output ends with one
# line per suite, "<suite>: N passed, M failed", counting GoogleTest cases (export checks for
# `exports`); a suite that could not build or run counts at least one failure. The exit code is
# non-zero when any suite failed.
set -uo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$ROOT/build
LOGS=$BUILD/logs
SDK=$BUILD/sdk
JOBS=${JOBS:-$(nproc)}
TEST_TIMEOUT=${WX_TEST_TIMEOUT:-1200}   # seconds for one test executable
SUITES=(posix posix-asan exports sdk corpus win32)

export WINEPREFIX=$BUILD/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="   # no Mono or Gecko installer prompts
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

say() { printf '%s\n' "$*"; }

# The result of a suite: build/logs/<suite>.result holds "passed failed".
record() { printf '%s %s\n' "$2" "$3" >"$LOGS/$1.result"; }

configure() {   # folder, cmake options...
    local dir=$1
    shift
    local generator=()
    if [[ ! -f $dir/CMakeCache.txt ]] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
    cmake -S "$ROOT" -B "$dir" "${generator[@]}" "$@"
}

# Configures and builds one folder; on failure shows the end of the log.
build() {   # suite, folder, cmake options...
    local suite=$1 dir=$2
    shift 2
    local log=$LOGS/$suite.build.log
    local start=$SECONDS
    if configure "$dir" "$@" >"$log" 2>&1 && cmake --build "$dir" -j "$JOBS" >>"$log" 2>&1; then
        say "[$suite] built in $((SECONDS - start)) s"
        return 0
    fi
    say "[$suite] BUILD FAILED (log: $log):"
    local errors
    errors=$(grep -E -A4 'error:|FAILED:|undefined reference|CMake Error' "$log" | head -n 80)
    [[ -n $errors ]] || errors=$(tail -n 40 "$log")
    sed "s/^/[$suite]   /" <<<"$errors"
    return 1
}

# Prints the output of the failed or unfinished tests of a GoogleTest log, at most 300 lines.
show_failures() {   # suite, log
    awk -v prefix="[$1]   " '
        /^\[ RUN      \] / { open = 1; n = 0 }
        open { buffer[n++] = $0 }
        /^\[       OK \] / || /^\[  SKIPPED \] .*\([0-9]+ ms\)$/ { open = 0 }
        /^\[  FAILED  \] .*\([0-9]+ ms\)$/ { for (i = 0; i < n; i++) print prefix buffer[i]; open = 0 }
        END { if (open) for (i = 0; i < n; i++) print prefix buffer[i] }
    ' "$2" | head -n 300
}

# Runs one GoogleTest executable and appends "passed failed skipped" to the suite's tally file.
run_gtest() {   # suite, tally file, command...
    local suite=$1 tally=$2
    shift 2
    local name
    name=$(basename "${@: -1}")
    local log=$LOGS/$suite.${name%.exe}.log
    # A temporary directory of its own: the sweep counts the swap files in it, which another
    # program running beside it (another suite, another checkout's benchmark) would add to.
    local tmp=$BUILD/tmp/$suite.${name%.exe}
    rm -rf "$tmp" && mkdir -p "$tmp"
    TMPDIR=$tmp timeout --kill-after=10 "$TEST_TIMEOUT" "$@" >"$log" 2>&1 </dev/null
    local rc=$?
    sed -i 's/\r$//' "$log"   # programs under Wine end their lines with CR LF
    local started ok skipped failed
    started=$(grep -c '^\[ RUN      \] ' "$log")
    ok=$(grep -c '^\[       OK \] ' "$log")
    skipped=$(grep -cE '^\[  SKIPPED \] .*\([0-9]+ ms\)$' "$log")
    failed=$((started - ok - skipped))
    # A crash after the last test, a leak report at exit or a program that never started.
    if ((rc != 0 && failed == 0)); then failed=1; fi
    local note=""
    ((rc == 124 || rc == 137)) && note=" (timed out after $TEST_TIMEOUT s)"
    ((rc != 0 && started == 0)) && note="$note (exit code $rc, no test ran)"
    say "[$suite] $name: $ok passed, $failed failed, $skipped skipped$note"
    if ((failed != 0)); then
        show_failures "$suite" "$log"
        if ((started == ok + skipped)); then tail -n 40 "$log" | sed "s/^/[$suite]   /"; fi
        say "[$suite]   full log: $log"
    fi
    echo "$ok $failed $skipped" >>"$tally"
}

# Runs every test executable of a suite side by side and records the sums.
run_suite() {   # suite, runner prefix ("" or wine), executables...
    local suite=$1 runner=$2
    shift 2
    local tally=$LOGS/$suite.tally
    : >"$tally"
    if (($# == 0)); then
        say "[$suite] no test executable was built"
        record "$suite" 0 1
        return
    fi
    local exe
    for exe in "$@"; do
        (cd "$(dirname "$exe")" && run_gtest "$suite" "$tally" ${runner:+"$runner"} "$exe") &
    done
    wait
    awk '{ p += $1; f += $2 } END { print p + 0, f + 0 }' "$tally" | {
        read -r passed failed
        record "$suite" "$passed" "$failed"
    }
}

test_executables() {   # folder, suffix
    local exe
    for exe in "$1"/tests/wendax_*_tests"$2"; do
        [[ -x $exe ]] && echo "$exe"
    done
}

posix_suite() {   # suite, folder, cmake options...
    local suite=$1 dir=$2
    shift 2
    if ! build "$suite" "$dir" "$@"; then
        record "$suite" 0 1
        return
    fi
    touch "$LOGS/$suite.built"
    local exes
    mapfile -t exes < <(test_executables "$dir" "")
    run_suite "$suite" "" "${exes[@]}"
}

wine_prefix() {
    if [[ ! -f $WINEPREFIX/system.reg ]]; then
        mkdir -p "$WINEPREFIX"
        WINEARCH=win32 wineboot --init >"$LOGS/wineboot.log" 2>&1 </dev/null &&
            timeout 120 wineserver --wait
    fi
}

win32_suite() {
    wine_prefix &
    local boot=$!
    local toolchain=$ROOT/cmake/toolchain-i686-mingw.cmake
    if ! build win32 "$BUILD/win32" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DWX_EXAMPLES=OFF; then
        wait "$boot"
        record win32 0 1
        return
    fi
    touch "$LOGS/win32.built"
    if ! wait "$boot"; then
        say "[win32] the Wine prefix could not be made (log: $LOGS/wineboot.log)"
        record win32 0 1
        return
    fi
    touch "$LOGS/wine.ready"
    local exes
    mapfile -t exes < <(test_executables "$BUILD/win32" .exe)
    run_suite win32 wine "${exes[@]}"
}

# Waits until each suite named has built (true), or has a result without a build (false).
wait_built() {   # suites...
    local suite
    for suite in "$@"; do
        until [[ -f $LOGS/$suite.built ]]; do
            [[ -f $LOGS/$suite.result ]] && return 1
            sleep 1
        done
    done
}

# Records a checker program's result from the "checks: N passed, M failed" line of its log and
# its exit code, and shows the rest of the log.
record_checks() {   # suite, log, exit code, what was checked
    local suite=$1 log=$2 rc=$3 what=$4
    local tallyLine passed=0 failed=1
    tallyLine=$(grep -E '^checks: [0-9]+ passed, [0-9]+ failed$' "$log" | tail -n 1)
    if [[ -n $tallyLine ]]; then
        read -r passed failed < <(sed -E 's/^checks: ([0-9]+) passed, ([0-9]+) failed$/\1 \2/' <<<"$tallyLine")
    fi
    if ((rc != 0 && failed == 0)); then failed=1; fi
    grep -v '^checks: ' "$log" | sed "s/^/[$suite]   /"
    say "[$suite] $what: $passed checks passed, $failed failed"
    record "$suite" "$passed" "$failed"
}

# The export check reads the DLL as the SDK ships it (installed by sdk_suites).
exports_suite() {
    local log=$LOGS/exports.log
    "$BUILD/posix/tests/abi/wendax_export_check" --stripped "$SDK/win32/bin/wendax.dll" \
        "$ROOT/src/frame/export_list.inc" "$ROOT/tests/abi/ordinals.txt" >"$log" 2>&1
    record_checks exports "$log" $? wendax.dll
}

# Installs both builds into build/sdk, then runs the export check and the SDK hosts side by side.
sdk_suites() {
    if ! wait_built posix win32; then
        say "[sdk] not run: it needs the posix and the win32 build"
        record exports 0 1
        record sdk 0 1
        return
    fi
    local log=$LOGS/sdk.install.log
    rm -rf "$SDK"
    if ! { cmake --install "$BUILD/posix" --prefix "$SDK/posix" && cmake --install "$BUILD/win32" --prefix "$SDK/win32"; } \
        >"$log" 2>&1; then
        say "[sdk] INSTALL FAILED (log: $log):"
        tail -n 20 "$log" | sed 's/^/[sdk]   /'
        record exports 0 1
        record sdk 0 1
        return
    fi
    exports_suite &
    # The Windows hosts need the Wine prefix that the win32 suite makes.
    until [[ -f $LOGS/wine.ready || -f $LOGS/win32.result ]]; do sleep 1; done
    local noWine=0
    [[ -f $LOGS/wine.ready ]] || noWine=1
    log=$LOGS/sdk.log
    WX_SDK_NO_WINE=$noWine "$ROOT/tests/sdk/run_hosts.sh" "$SDK" "$BUILD/sdk-hosts" >"$log" 2>&1
    record_checks sdk "$log" $? "hosts built against build/sdk"
    wait
}

# Runs the output corpus on both targets and compares the two: one check per call.
corpus_suite() {
    if ! wait_built posix win32; then
        say "[corpus] not run: it needs the posix and the win32 build"
        record corpus 0 1
        return
    fi
    until [[ -f $LOGS/wine.ready || -f $LOGS/win32.result ]]; do sleep 1; done
    local native=$LOGS/corpus.posix.txt windows=$LOGS/corpus.win32.txt log=$LOGS/corpus.log
    if ! "$BUILD/posix/tests/wendax_corpus" >"$native" 2>"$log" ||
        ! (cd "$BUILD/win32/tests" && timeout 600 wine ./wendax_corpus.exe >"$windows" 2>>"$log" </dev/null); then
        say "[corpus] a corpus program failed (log: $log)"
        record corpus 0 1
        return
    fi
    "$BUILD/posix/tests/wendax_corpus" --compare "$native" "$windows" >"$log" 2>&1
    local rc=$? calls differing
    read -r calls differing < <(sed -nE 's/^corpus: ([0-9]+) calls compared, ([0-9]+) differ$/\1 \2/p' "$log")
    grep -v '^corpus: ' "$log" | head -n 40 | sed 's/^/[corpus]   /'
    calls=${calls:-0} differing=${differing:-1}
    ((rc != 0 && differing == 0)) && differing=1
    say "[corpus] $calls calls on both targets, $differing differ"
    record corpus $((calls - differing)) "$differing"
}

main() {
    local start=$SECONDS
    "$ROOT/tools/deps.sh" || exit 1
    mkdir -p "$LOGS"
    rm -f "$LOGS"/*
    say "building posix, posix-asan and win32 side by side, $JOBS jobs each"

    posix_suite posix "$BUILD/posix" &
    posix_suite posix-asan "$BUILD/posix-asan" -DWX_SANITIZE=ON -DWX_EXAMPLES=OFF &
    win32_suite &
    sdk_suites &
    corpus_suite &
    wait

    say "all suites done in $((SECONDS - start)) s"
    local status=0 suite passed failed
    for suite in "${SUITES[@]}"; do
        passed=0 failed=1
        [[ -f $LOGS/$suite.result ]] && read -r passed failed <"$LOGS/$suite.result"
        ((failed == 0)) || status=1
        say "$suite: $passed passed, $failed failed"
    done
    return $status
}

main "$@"
