#!/usr/bin/env bash
# deps.sh: the Debian packages that the builds and test suites need.
#
#   tools/deps.sh           install the missing ones (as root), or name them and fail
#   tools/deps.sh --list    print the missing ones, one a line, and change nothing
#   tools/deps.sh --fuzz    the same for what `make fuzz` needs as well (with --list after it too)
#
# Native build: cmake, ninja, g++ and GoogleTest. Cross build and its tests: the i686 mingw-w64
# compiler, and Wine with its 32-bit half (which needs the i386 architecture in dpkg). The SDK:
# llvm-dlltool (llvm) writes the MSVC import library; its Linux hosts use pkg-config (pkgconf).
# The fuzz targets: clang and its sanitizer and libFuzzer runtimes.
set -euo pipefail

PACKAGES=(cmake ninja-build make g++ googletest libgtest-dev g++-mingw-w64-i686 wine wine32:i386 llvm pkgconf)
if [[ ${1:-} == --fuzz ]]; then
    PACKAGES=(cmake ninja-build make clang-14 libclang-rt-14-dev)
    shift
fi
readonly PACKAGES

is_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q ' ok installed$'
}

missing_packages() {
    local package
    for package in "${PACKAGES[@]}"; do
        is_installed "$package" || echo "$package"
    done
}

needs_i386() {
    local package
    for package in "$@"; do
        [[ $package == *:i386 ]] && return 0
    done
    return 1
}

main() {
    local missing
    mapfile -t missing < <(missing_packages)
    if [[ ${1:-} == --list ]]; then
        ((${#missing[@]} == 0)) || printf '%s\n' "${missing[@]}"
        return 0
    fi
    ((${#missing[@]} == 0)) && return 0

    if ((EUID != 0)); then
        echo "deps: missing packages: ${missing[*]}" >&2
        echo "deps: as root, run:" >&2
        if needs_i386 "${missing[@]}" && ! dpkg --print-foreign-architectures | grep -qx i386; then
            echo "  dpkg --add-architecture i386" >&2
        fi
        echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
        return 1
    fi

    echo "deps: installing ${missing[*]}"
    if needs_i386 "${missing[@]}" && ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
    fi
    export DEBIAN_FRONTEND=noninteractive
    local apt=(apt-get -q -o DPkg::Lock::Timeout=600)
    "${apt[@]}" update </dev/null
    "${apt[@]}" install -y --no-install-recommends "${missing[@]}" </dev/null

    mapfile -t missing < <(missing_packages)
    if ((${#missing[@]} != 0)); then
        echo "deps: still missing after the install: ${missing[*]}" >&2
        return 1
    fi
}

main "$@"
