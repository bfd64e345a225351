#!/usr/bin/env bash
# fuzz.sh: builds the libFuzzer targets (clang, ASan and UBSan) in build/fuzz and runs each for a
# bounded time (what `make fuzz` does), installing clang and its runtimes first when missing.
#
#   WX_FUZZ_SECONDS   seconds each target runs (default 60); the targets run side by side
#   WX_FUZZ_TARGETS   the families to run (default: all of fuzz/CMakeLists.txt's)
#
# Each target grows its corpus in fuzz/corpus/<family>/ (only the *.seed files there are checked
# in) and writes what it finds to build/fuzz/findings/. Logs go to build/fuzz/logs/. The output
# ends with one line per target; the exit code is non-zero when any target found something.
set -uo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$ROOT/build/fuzz
SECONDS_EACH=${WX_FUZZ_SECONDS:-60}
JOBS=${JOBS:-$(nproc)}
read -r -a FAMILIES <<<"${WX_FUZZ_TARGETS:-dib effects output container}"

"$ROOT/tools/deps.sh" --fuzz || exit 1
mkdir -p "$BUILD/logs" "$BUILD/findings"

generator=()
if [[ ! -f $BUILD/CMakeCache.txt ]] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
if ! { CC=clang-14 CXX=clang++-14 cmake -S "$ROOT" -B "$BUILD" "${generator[@]}" -DWX_FUZZ=ON -DWX_SANITIZE=ON \
        -DWX_TESTS=OFF -DWX_EXAMPLES=OFF && cmake --build "$BUILD" -j "$JOBS"; } >"$BUILD/logs/build.log" 2>&1; then
    echo "fuzz: BUILD FAILED (log: $BUILD/logs/build.log)"
    grep -E -A4 'error:|FAILED:' "$BUILD/logs/build.log" | head -n 60
    exit 1
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

echo "fuzz: ${FAMILIES[*]}, $SECONDS_EACH s each, side by side"
for family in "${FAMILIES[@]}"; do
    mkdir -p "$ROOT/fuzz/corpus/$family"
    "$BUILD/fuzz/wendax_fuzz_$family" -max_total_time="$SECONDS_EACH" -timeout=30 -rss_limit_mb=4096 \
        -max_len=8192 -print_final_stats=1 -artifact_prefix="$BUILD/findings/$family-" \
        "$ROOT/fuzz/corpus/$family" >"$BUILD/logs/$family.log" 2>&1 </dev/null &
done
wait

status=0
for family in "${FAMILIES[@]}"; do
    log=$BUILD/logs/$family.log
    runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$log" | tail -n 1)
    if grep -qE '^(==[0-9]+==ERROR|SUMMARY: |fuzz check failed|.*runtime error)' "$log"; then
        status=1
        echo "$family: FINDING after ${runs:-?} runs (log: $log)"
        grep -E 'fuzz check failed|ERROR: |runtime error|SUMMARY|Test unit written' "$log" | head -n 8 | sed 's/^/  /'
    else
        echo "$family: clean, ${runs:-?} runs"
    fi
done
exit $status
