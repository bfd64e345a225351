#!/usr/bin/env bash
# sdk.sh: builds both targets and installs them the way a host takes them in (what `make sdk` does).
#
#   tools/sdk.sh [folder]     default out/sdk
#
#   <folder>/posix   include/ (wendax.h, wendax/), lib/libwendax.so with its soname links,
#                    lib/cmake/Wendax/ (find_package), lib/pkgconfig/wendax.pc
#   <folder>/win32   include/wendax.h, bin/wendax.dll (stripped), lib/libwendax.dll.a (mingw hosts),
#                    lib/wendax.lib and lib/wendax.def (MSVC hosts)
#
# It shares build/posix and build/win32 with `make test`, configured the same way, and builds only
# what the install copies (the wendax_sdk target).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=$(mkdir -p "${1:-$ROOT/out/sdk}" && cd "${1:-$ROOT/out/sdk}" && pwd)

"$ROOT/tools/deps.sh"

install_target() {   # target, build folder, cmake options...
    local target=$1 dir=$2
    shift 2
    local generator=()
    if [[ ! -f $dir/CMakeCache.txt ]] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
    cmake -S "$ROOT" -B "$dir" "${generator[@]}" "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)" --target wendax_sdk
    rm -rf "${OUT:?}/$target"
    cmake --install "$dir" --prefix "$OUT/$target"
}

install_target posix "$ROOT/build/posix"
install_target win32 "$ROOT/build/win32" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-i686-mingw.cmake" -DWX_EXAMPLES=OFF
echo "sdk: $OUT/posix and $OUT/win32"
