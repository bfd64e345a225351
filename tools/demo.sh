#!/usr/bin/env bash
# demo.sh: builds the demo host in build/posix and runs it into out/ (what `make demo` does).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
DIR=$ROOT/build/posix
OUT=$ROOT/out

generator=()
if [[ ! -f $DIR/CMakeCache.txt ]] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
cmake -S "$ROOT" -B "$DIR" "${generator[@]}" -DWX_EXAMPLES=ON >/dev/null
cmake --build "$DIR" -j "$(nproc)" --target wendax_demo

demo=$(find "$DIR" -name wendax_demo -type f -perm -u+x -print -quit)
if [[ -z $demo ]]; then
    echo "demo: no wendax_demo was built in $DIR" >&2
    exit 1
fi
mkdir -p "$OUT"
"$demo" "$OUT"
echo "demo: the files are in $OUT"
