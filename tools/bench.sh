#!/usr/bin/env bash
# bench.sh: builds bench/ in build/bench against libwendax.so and runs the resampling, quantize,
# device-output, effects, colour-adjustment, tone and container benchmarks (what `make bench` does).
# Extra arguments go to every benchmark program (e.g. --benchmark_filter=reduce_24); a section none of whose cases ran is left out.
#
# Every case runs single-threaded (OpenCV with cv::setNumThreads(1); pixman has one thread), five
# repetitions of Google Benchmark, and the table takes the medians, in wall time. Google Benchmark's
# own output comes first, its JSON goes to build/bench/resample_bench.json, and then (figures for
# example only):
#
#   | case                                    | ours ms | best peer ms (which)   | ratio | our Mpix/s |
#   |-----------------------------------------|--------:|------------------------|------:|-----------:|
#   | 24-bit 4000x3000 -> 1000x750 bilinear   |    1.52 | 1.90 (OpenCV LINEAR)   |  0.80 |        493 |
#   | 24-bit memcpy of 4000x3000 (yardstick)  |    3.01 |                        |       |       3987 |
#
#   case          bit count, input -> output size, our method: nearest (StretchDib method 0),
#                 bilinear (1), sharp four-tap (2), smooth four-tap (8), area average (4, reduction only)
#   ours ms       one StretchDib call on a noise DIB, the GlobalFree of its result included
#   best peer ms  the faster of the peers that do the same work on a Mat or image over the same
#                 pixels, with the output allocated by each call: nearest: OpenCV INTER_NEAREST and
#                 pixman NEAREST; bilinear: OpenCV INTER_LINEAR and pixman BILINEAR; both four-tap
#                 methods: OpenCV INTER_CUBIC; area: OpenCV INTER_AREA (pixman: a scale transform,
#                 PAD repeat, PIXMAN_OP_SRC into a new image of the output size)
#   ratio         ours ms / best peer ms: below 1 we are faster
#   our Mpix/s    output pixels per second of ours (input pixels for the memcpy yardstick)
#
# A second table gives every pair: | case | peer | peer ms | ours / peer |.
#
# The quantize section: bench/quantize_bench.cpp (JSON in build/bench/quantize_bench.json) times
# Quantize through the built-in engine (CreateQuantizeEngine(0), made once) on a 24-bit 4000 x 3000
# image of seeded noise over gradients, and a plain search of all 256 colours per pixel (first least
# squared distance wins) in the same program; it writes the pixels to build/bench/quantize_input.bgr,
# and bench/quantize_pillow.py times Pillow's Image.quantize(palette=<the same 256 colours>) on them
# in python3, median of 5 runs (build/bench/quantize_pillow.json). One table, one row per pair:
#
#   | case                             | ours ms | peer ms (which)              | ratio | our Mpix/s |
#   |----------------------------------|--------:|------------------------------|------:|-----------:|
#   | 24-bit 4000x3000 error diffusion |     630 | 178 (Pillow FLOYDSTEINBERG)  |  3.54 |         19 |
#   | 24-bit 4000x3000 nearest colour  |     470 | 3930 (naive 256-colour loop) |  0.12 |         26 |
#
#   case          ordered dither (Quantize flags 16), error diffusion (32), nearest colour (0); an A4
#                 page at 600 dpi printed on the software printer with the standard buffer,
#                 dithered through the engine (BeginPrint with the engine, ordered dither)
#   ours ms       one Quantize call, the GlobalFree of its 8-bit result included
#   peer ms       error diffusion: Pillow Dither.FLOYDSTEINBERG; nearest colour: Pillow Dither.NONE,
#                 and the naive loop, whose row shows what the colour-cell index buys; ordered
#                 dither has no peer (Pillow dithers onto a given palette only by Floyd-Steinberg)
#                 and is set beside our nearest colour, the dithered page beside the plain page
#   ratio         ours ms / peer ms: below 1 we are faster
#   our Mpix/s    input pixels per second of ours
#
# Below it: how many pixels the naive loop and Pillow's Dither.NONE index otherwise than our nearest
# colour. The naive loop differs only where the cell index's candidate order settles a tie or its
# stopping rule left the nearest colour out; Pillow's colour lookup is coarser, not exact.
#
# The device-output section: bench/output_bench.cpp (JSON in build/bench/output_bench.json) times
# OutputDIB of a 32-bit 2000 x 1500 noise DIB (every alpha value, so every pixel is blended) onto a
# 1920 x 1080 memory DC holding a 24-bit DIB section, per resampling flag, beside a plain loop that
# blends 1920 x 1080 source pixels one to one over the canvas: the memory-bandwidth floor of the
# work. Columns: flags, ms, output Mpix/s, and the time over the floor's.
#
# The effects section: bench/effects_bench.cpp (JSON in build/bench/effects_bench.json) times
# MosaicFilter (cells of 4, 16 and 64) and Diffusion (levels 1, 4 and 16) of a 24-bit 4000 x 3000
# noise DIB, whole image, beside OpenCV doing comparable work on the same pixels (the mosaic: resize
# INTER_AREA to one pixel per cell, INTER_NEAREST back; the diffusion: INTER_AREA to the same reduced
# extent, INTER_CUBIC back), and a memcpy of the input as a yardstick. Columns: case, ours ms, OpenCV
# ms, ours / OpenCV, our Mpix/s, ours / memcpy.
# The container section: bench/container_bench.cpp (JSON in build/bench/container_bench.json) writes a
# 20000 x 20000 BGR container (mode 0, 1.2 GB in its swap file in the temporary directory) row by row
# with WriteLines and the default budget of 8 full-width tiles of 26 rows, flushing it at the end, and
# reads it back row by row with ReadLines; beside them a plain sequential write and read of a file of
# the same size in chunks of one tile (POSIX write and read). Columns: ms, MB/s, the time over the
# plain file's; then the peak resident memory of each container case beside the budget's bytes.
#
# The colour-adjustment section: bench/tone_bench.cpp (JSON in build/bench/tone_bench.json) times
# ControlBrightnessContrastLevel, ControlColorBalance, ControlHLS (HLS and HSV) and MonoToneFilter
# on a 4000 x 3000 noise image at 24 and 48 bits (words 0..16383), each call's GlobalFree included,
# beside a plain lookup pass over the same bytes into a new buffer (every byte, or every word through
# a 65536-entry table: the floor of a table-driven adjustment), OpenCV's LUT (24 bits) and OpenCV's
# cvtColor to HLS or HSV and back (48 bits through floats, the only way OpenCV converts words).
# Columns: ms, Mpix/s, the time over the floor's, and for HLS and HSV over OpenCV's round trip.
#
# The tone section: bench/curves_bench.cpp (JSON in build/bench/curves_bench.json) times the
# table-driven adjustments (ControlRGBTone through a four-point curve, ControlRGBTone2, ControlRGBLinear,
# GammaCorrect, ReverseImageColor, ControlKLevel) and GetHistogram on a 4000 x 3000 noise DIB of 24
# and of 48 bits (words held to 0..16383), and ControlKLevel at 64 bits, one call per iteration with its
# GlobalFree, beside a plain lookup-table pass over the same bytes into a new buffer (the floor of the
# adjustments), a plain read of the bytes (the floor of the histogram) and, at 24 bits, OpenCV's
# cv::LUT. Columns: case, ms, Mpix/s, the time over its floor's, and over cv::LUT's.
#
# The filters section: bench/filters_bench.cpp (JSON in build/bench/filters_bench.json) times, on a
# 24-bit 4000 x 3000 noise image, SquareBlurFilter beside OpenCV's cv::blur of the same box,
# BlurFilter beside cv::GaussianBlur of the same reach (kernel 2r + 1, OpenCV's default sigma), at
# radius 2, 10, 50 and 200, and UnsharpMask (radius 10, amount 100, the tent) beside a Gaussian
# blur plus cv::addWeighted (2s - b). The same cases also run through the 32-bit DLL under Wine
# (bench/filters_dll_timing.cpp, cross-built into build/bench-win32 with the DLL, median of 5;
# left out when the cross compiler or Wine is missing). One table:
#
#   | case    | ours ms | peer ms (which)          | ratio | DLL ms | DLL ratio | our Mpix/s |
#   |---------|--------:|--------------------------|------:|-------:|----------:|-----------:|
#   | box r10 |    40.1 | 36.4 (OpenCV blur 21x21) |  1.10 |   47.0 |      1.29 |        299 |
#
#   ratio         ours ms / peer ms; DLL ratio: the DLL's ms under Wine / the same peer ms
#
# The container operations section: bench/container_ops_bench.cpp (JSON in
# build/bench/container_ops_bench.json) times ResizeImage (to 6000 x 4500) and RotateImage (by 30
# degrees, onto the turned image's 14891 x 13793 box) of a 12000 x 9000 BGR container with a budget
# of four full-width tiles of 44 rows, by each method, beside OpenCV's resize (INTER_NEAREST,
# LINEAR, CUBIC, AREA) and warpAffine (NEAREST, LINEAR, CUBIC, white border) of the same pixels as
# a Mat in memory. One call per case (they take seconds), one run. Columns: case, ours ms, OpenCV
# ms, ours / OpenCV, output Mpix/s of each, and the peak resident memory of each beside the image's
# 309 MiB.
#
# The peers come from Debian (libopencv-dev, libpixman-1-dev, libbenchmark-dev, python3-pil for
# /usr/bin/python3): as root the missing ones are installed; otherwise the script names them and stops.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
DIR=$ROOT/build/bench
JSON=$DIR/resample_bench.json
QUANTIZE_JSON=$DIR/quantize_bench.json
PILLOW_JSON=$DIR/quantize_pillow.json
OUTPUT_JSON=$DIR/output_bench.json
FILTERS_JSON=$DIR/filters_bench.json
FILTERS_DLL=$DIR/filters_dll.json
WIN32_DIR=$ROOT/build/bench-win32
CURVES_JSON=$DIR/curves_bench.json
TONE_JSON=$DIR/tone_bench.json
EFFECTS_JSON=$DIR/effects_bench.json
CONTAINER_JSON=$DIR/container_bench.json
CONTAINER_OPS_JSON=$DIR/container_ops_bench.json
PYTHON=/usr/bin/python3

readonly PACKAGES=(cmake make g++ python3 python3-pil libbenchmark-dev libopencv-dev libpixman-1-dev)

is_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q ' ok installed$'
}

install_missing() {
    local package missing=()
    for package in "${PACKAGES[@]}"; do
        is_installed "$package" || missing+=("$package")
    done
    ((${#missing[@]} == 0)) && return 0
    if ((EUID != 0)); then
        echo "bench: missing packages: ${missing[*]}" >&2
        echo "bench: as root, run:" >&2
        echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
        return 1
    fi
    echo "bench: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    local apt=(apt-get -q -o DPkg::Lock::Timeout=600)
    "${apt[@]}" update </dev/null
    "${apt[@]}" install -y --no-install-recommends "${missing[@]}" </dev/null
}

build() {
    local generator=()
    if [[ ! -f $DIR/CMakeCache.txt ]] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
    # RelWithDebInfo: -O2, as the library ships; no tests or examples, so no GoogleTest is needed.
    cmake -S "$ROOT" -B "$DIR" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DWX_BENCH=ON -DWX_TESTS=OFF -DWX_EXAMPLES=OFF >/dev/null
    cmake --build "$DIR" -j "$(nproc)" --target wendax_resample_bench wendax_quantize_bench \
        wendax_output_bench wendax_effects_bench wendax_container_bench wendax_tone_bench wendax_curves_bench wendax_filters_bench wendax_container_ops_bench
}

# The DLL and the filters' timing program, cross-built; false (with a note) when the cross
# compiler or Wine is missing or the build fails.
build_dll_timing() {
    if ! command -v i686-w64-mingw32-g++ >/dev/null || ! command -v wine >/dev/null; then
        echo "bench: no i686 mingw-w64 compiler or no Wine: the DLL's filter times are left out" >&2
        return 1
    fi
    cmake -S "$ROOT" -B "$WIN32_DIR" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-i686-mingw.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWX_TESTS=OFF -DWX_EXAMPLES=OFF >/dev/null &&
        cmake --build "$WIN32_DIR" -j "$(nproc)" --target wendax >/dev/null &&
        i686-w64-mingw32-g++ -std=c++20 -O2 -msse2 -mfpmath=sse -static -I"$ROOT/include" -I"$ROOT/bench/support" \
            "$ROOT/bench/filters_dll_timing.cpp" "$WIN32_DIR/wendax.dll" -o "$WIN32_DIR/filters_dll_timing.exe"
}

# Reads the filters' JSON (and the DLL's lines) and prints the filters table described at the top.
filters_table() {
    "$PYTHON" - "$FILTERS_JSON" "$FILTERS_DLL" "$ROOT/bench" <<'EOF'
import json, os, sys
sys.path.insert(0, sys.argv.pop())   # bench/, for tables.py
from tables import any_failed, counts, mpix, ms, read_runs, show

runs, order, repetitions, _ = read_runs(sys.argv[1])   # "case/side" -> (ms, pixels) or an error message
dll = {}   # "case/dll" -> ms or an error message
if os.path.exists(sys.argv[2]):
    for line in open(sys.argv[2]):
        if line.startswith("{"):
            d = json.loads(line)
            dll[d["name"]] = d["ms"] if "ms" in d else "failed: " + d["error"]

PEERS = {"box": ("opencv_blur", "OpenCV blur"), "tent": ("opencv_gaussian", "OpenCV GaussianBlur"),
         "unsharp": ("opencv_gaussian_addweighted", "OpenCV GaussianBlur + addWeighted")}
rows = []
failed = any_failed(runs)
for name in order:
    case, _, side = name.partition("/")
    if side != "ours":
        continue
    kind, _, radius = case.partition("_r")
    peer, label = PEERS[kind]
    width = 2 * int(radius) + 1
    r, p, d = runs[name], runs.get(f"{case}/{peer}", "not run"), dll.get(f"{case}/dll", "not run")
    peer_cell = p if isinstance(p, str) else f"{ms(p[0])} ({label} {width}x{width})"
    ratio = f"{r[0] / p[0]:.2f}" if isinstance(r, tuple) and isinstance(p, tuple) else ""
    dll_cell = d if isinstance(d, str) else ms(d)
    dll_ratio = f"{d / p[0]:.2f}" if not isinstance(d, str) and isinstance(p, tuple) else ""
    rows.append([f"{kind} r{radius}", ms(r[0]) if isinstance(r, tuple) else r, peer_cell, ratio, dll_cell, dll_ratio,
                 mpix(r[1], r[0]) if isinstance(r, tuple) else ""])

print()
print(f"Filters, 24-bit 4000x3000: medians of {counts(repetitions)} repetitions, "
      "one thread, wall time; the DLL under Wine, median of 5.")
print()
show(["case", "ours ms", "peer ms (which)", "ratio", "DLL ms", "DLL ratio", "our Mpix/s"],
     [False, True, False, True, True, True, True], rows)
sys.exit(1 if failed else 0)
EOF
}

# Reads Google Benchmark's JSON and prints the two tables described at the top.
table() {
    "$PYTHON" - "$JSON" "$ROOT/bench" <<'EOF'
import sys
sys.path.insert(0, sys.argv.pop())   # bench/, for tables.py
from tables import any_failed, counts, mpix, ms, read_runs, show

SIZES = {"reduce": "4000x3000 -> 1000x750", "enlarge": "640x480 -> 2560x1920",
         "oddreduce": "1023x767 -> 517x389", "oddenlarge": "517x389 -> 1023x767"}
METHODS = {"nearest": "nearest", "bilinear": "bilinear", "sharp": "sharp four-tap",
           "smooth": "smooth four-tap", "area": "area average"}
PEERS = {  # our method -> the peers doing the same work
    "nearest": [("opencv_nearest", "OpenCV NEAREST"), ("pixman_nearest", "pixman NEAREST")],
    "bilinear": [("opencv_linear", "OpenCV LINEAR"), ("pixman_bilinear", "pixman BILINEAR")],
    "sharp": [("opencv_cubic", "OpenCV CUBIC")],
    "smooth": [("opencv_cubic", "OpenCV CUBIC")],
    "area": [("opencv_area", "OpenCV AREA")],
}

runs, order, repetitions, _ = read_runs(sys.argv[1])   # "group/side_method" -> (ms, pixels) or an error message

rows, pairs = [], []
failed = any_failed(runs)
for name in order:
    group, _, which = name.partition("/")
    scale, _, bits = group.partition("_")
    r = runs[name]
    if scale == "memcpy":
        case = f"{bits}-bit memcpy of {which} (yardstick)"
        rows.append([case, ms(r[0]), "", "", mpix(r[1], r[0])] if isinstance(r, tuple) else [case, r, "", "", ""])
        continue
    side, _, method = which.partition("_")
    if side != "ours":
        continue
    case = f"{bits}-bit {SIZES[scale]} {METHODS[method]}"
    best = None
    for peer, label in PEERS[method]:
        p = runs.get(f"{group}/{peer}", "not run")
        if isinstance(p, str):
            pairs.append([case, label, p, ""])
            continue
        pairs.append([case, label, ms(p[0]), f"{r[0] / p[0]:.2f}" if isinstance(r, tuple) else ""])
        if best is None or p[0] < best[0]:
            best = (p[0], label)
    peer_cell = f"{ms(best[0])} ({best[1]})" if best else "none"
    if isinstance(r, tuple):
        rows.append([case, ms(r[0]), peer_cell, f"{r[0] / best[0]:.2f}" if best else "", mpix(r[1], r[0])])
    else:
        rows.append([case, r, peer_cell, "", ""])


print()
print(f"Medians of {counts(repetitions)} repetitions, one thread, wall time.")
print()
show(["case", "ours ms", "best peer ms (which)", "ratio", "our Mpix/s"],
     [False, True, False, True, True], rows)
print()
show(["case", "peer", "peer ms", "ours / peer"], [False, False, True, True], pairs)
sys.exit(1 if failed else 0)
EOF
}

# Reads the quantize benchmarks' JSON and Pillow's and prints the quantize table described at the top.
quantize_table() {
    "$PYTHON" - "$QUANTIZE_JSON" "$PILLOW_JSON" "$ROOT/bench" <<'EOF'
import json, sys
sys.path.insert(0, sys.argv.pop())   # bench/, for tables.py
from tables import any_failed, case_name, counts, mpix, ms, read_runs, show

CASES = [("ordered", "ordered dither"), ("diffusion", "error diffusion"), ("nearest", "nearest colour")]
PEERS = {  # our method -> (peer, label): "ours_*" and "naive_*" from our program, "pillow_*" from Pillow's JSON
    "ordered": [("ours_nearest", "our nearest colour")],
    "diffusion": [("pillow_floydsteinberg", "Pillow FLOYDSTEINBERG")],
    "nearest": [("pillow_none", "Pillow NONE"), ("naive_nearest", "naive 256-colour loop")],
}


def side_method(b):   # "quantize_24/ours_nearest" -> "ours_nearest"; "print_a4/plain" -> "page_plain"
    group, _, name = case_name(b).partition("/")
    return "page_" + name if group == "print_a4" else name


runs, _, repetitions, medians = read_runs(sys.argv[1], side_method)   # "side_method" -> (ms, pixels) or an error message
pillow = json.load(open(sys.argv[2]))
for name, case in pillow["cases"].items():
    runs["pillow_" + name] = (case["ms"], case["pixels"]) if "ms" in case else "failed: " + case["error"]


rows, notes = [], []
failed = any_failed(runs)
for method, label in CASES:
    r = runs.get("ours_" + method)
    if r is None:
        continue
    case = f"24-bit 4000x3000 {label}"
    for peer, peer_label in PEERS[method] or [(None, None)]:
        p = runs.get(peer, "not run") if peer else None
        peer_cell = "none" if p is None else p if isinstance(p, str) else f"{ms(p[0])} ({peer_label})"
        if not isinstance(r, tuple):
            rows.append([case, r, peer_cell, "", ""])
            continue
        rows.append([case, ms(r[0]), peer_cell, f"{r[0] / p[0]:.2f}" if isinstance(p, tuple) else "",
                     mpix(r[1], r[0])])
        if peer == "naive_nearest" and isinstance(p, tuple):
            notes.append(f"The colour-cell index makes the nearest colour {p[0] / r[0]:.1f} times as fast as "
                         "the search of all 256 colours.")

# The dithered page beside the plain one.
for ours, base, label, base_label in (("page_dithered", "page_plain", "A4 page at 600 dpi, dithered", "the plain page"),):
    r, p = runs.get(ours), runs.get(base)
    if r is None:
        continue
    if not isinstance(r, tuple):
        rows.append([label, r, "", "", ""])
        continue
    peer_cell = p if isinstance(p, str) else f"{ms(p[0])} ({base_label})" if p else "not run"
    rows.append([label, ms(r[0]), peer_cell, f"{r[0] / p[0]:.2f}" if isinstance(p, tuple) else "", mpix(r[1], r[0])])
page = medians.get("page_dithered")
if page is not None and "bands_sent" in page:
    notes.append(f"The page goes to the software printer in {int(page['bands_sent'])} bands with the standard "
                 "buffer (1 MiB).")

naive = medians.get("naive_nearest")
if naive is not None:
    total, differ, tie = int(naive["pixels"]), int(naive["differ"]), int(naive["differ_tie"])
    notes.append(f"Naive loop against our nearest colour: {differ} of {total} pixels differ, {tie} of them "
                 f"at an equal distance, {differ - tie} where the naive colour is nearer.")
none = pillow["cases"].get("none", {})
if "differ" in none:
    notes.append(f"Pillow NONE against our nearest colour: {none['differ']} of {none['pixels']} pixels differ "
                 f"({100 * none['differ'] / none['pixels']:.1f} %).")


runs_of_pillow = max((c.get("runs", 0) for c in pillow["cases"].values()), default=0)
print()
print(f"Quantize: medians of {counts(repetitions)} repetitions, one thread, "
      f"wall time; Pillow {pillow['pillow']}: median of {runs_of_pillow} runs in python3.")
print()
show(["case", "ours ms", "peer ms (which)", "ratio", "our Mpix/s"], [False, True, False, True, True], rows)
if notes:
    print()
    for note in notes:
        print(note)
sys.exit(1 if failed else 0)
EOF
}

# Reads the device-output benchmarks' JSON and prints the output table described at the top.
output_table() {
    "$PYTHON" - "$OUTPUT_JSON" "$ROOT/bench" <<'EOF'
import sys
sys.path.insert(0, sys.argv.pop())   # bench/, for tables.py
from tables import any_failed, case_name, counts, mpix, ms, read_runs, show

CASES = [("nearest", "nearest (0)"), ("bilinear", "bilinear (1)"), ("bicubic", "sharp four-tap (2)"),
         ("smooth", "8 (nearest when compositing)"), ("area_average", "area average (4)"),
         ("odd_nearest", "nearest (0), 1023x767 onto 517x389"), ("odd_bilinear", "bilinear (1), 1023x767 onto 517x389"),
         ("odd_bicubic", "sharp four-tap (2), 1023x767 onto 517x389"),
         ("odd_area_average", "area average (4), 1023x767 onto 517x389")]
runs, _, repetitions, _ = read_runs(sys.argv[1], lambda b: case_name(b).partition("/")[2])   # "output_32/" dropped

floor = runs.get("blend_floor")
rows = []
for name, label in CASES + [("blend_floor", "plain blend loop, 1:1 (floor)")]:
    r = runs.get(name)
    if r is None:
        continue
    if isinstance(r, str):
        rows.append([label, r, "", ""])
        continue
    # The floor blends the full canvas: only cases of as many pixels compare with it.
    ratio = f"{r[0] / floor[0]:.2f}" if isinstance(floor, tuple) and r[1] == floor[1] else ""
    rows.append([label, ms(r[0]), mpix(r[1], r[0]), ratio])
if not rows:
    sys.exit(0)

print()
print(f"OutputDIB, 32-bit 2000x1500 of mixed alpha onto a 1920x1080 24-bit memory DC: medians of "
      f"{counts(repetitions)} repetitions, one thread, wall time.")
print()
show(["flags", "ms", "Mpix/s", "/ floor"], [False, True, True, True], rows)
sys.exit(1 if any_failed(runs) else 0)
EOF
}

# Reads the effects benchmarks' JSON and prints the effects table described at the top.
effects_table() {
    "$PYTHON" - "$EFFECTS_JSON" "$ROOT/bench" <<'EOF'
import sys
sys.path.insert(0, sys.argv.pop())   # bench/, for tables.py
from tables import any_failed, counts, mpix, ms, read_runs, show

runs, order, repetitions, _ = read_runs(sys.argv[1])   # "group/side/arg" -> (ms, pixels) or an error message

LABELS = {"mosaic_24": "MosaicFilter, cell", "diffusion_24": "Diffusion, level"}
floor = runs.get("memcpy_24/4000x3000")
rows = []
for name in order:
    group, side, arg = (name.split("/") + ["", ""])[:3]
    if group not in LABELS or side != "ours":
        continue
    r, p = runs[name], runs.get(f"{group}/opencv/{arg}", "not run")
    case = f"24-bit 4000x3000 {LABELS[group]} {arg}"
    if isinstance(r, str):
        rows.append([case, r, "", "", "", ""])
        continue
    peer = ms(p[0]) if isinstance(p, tuple) else p
    ratio = f"{r[0] / p[0]:.2f}" if isinstance(p, tuple) else ""
    over = f"{r[0] / floor[0]:.1f}" if isinstance(floor, tuple) else ""
    rows.append([case, ms(r[0]), peer, ratio, mpix(r[1], r[0]), over])
if not rows:
    sys.exit(0)


print()
print(f"Effects: medians of {counts(repetitions)} repetitions, one thread, wall time.")
print()
show(["case", "ours ms", "OpenCV ms", "ours / OpenCV", "our Mpix/s", "ours / memcpy"],
     [False, True, True, True, True, True], rows)
sys.exit(1 if any_failed(runs) else 0)
EOF
}

# Reads the container benchmarks' JSON and prints the container table described at the top.
container_table() {
    "$PYTHON" - "$CONTAINER_JSON" "$ROOT/bench" <<'EOF'
import sys
sys.path.insert(0, sys.argv.pop())   # bench/, for tables.py
from tables import any_failed, counts, ms, read_runs, show

CASES = [("container/write_rows", "container: WriteLines row by row, then flush", "file/write"),
         ("file/write", "plain file: sequential write", None),
         ("container/read_rows", "container: ReadLines row by row", "file/read"),
         ("file/read", "plain file: sequential read", None)]
runs, _, repetitions, medians = read_runs(sys.argv[1])
if not runs:
    sys.exit(0)

rows, memory = [], []
for name, label, plain in CASES:
    r = runs.get(name)
    if r is None:
        continue
    if isinstance(r, str):
        rows.append([label, r, "", ""])
        continue
    t, counters = r[0], medians[name]
    p = runs.get(plain) if plain else None
    ratio = f"{t / p[0]:.2f}" if isinstance(p, tuple) else ""
    rows.append([label, ms(t), f"{counters['bytes'] / (t * 1e3):.0f}", ratio])
    if "peak_rss_mb" in counters:
        memory.append([label, f"{counters['peak_rss_mb']:.1f}", f"{counters['budget_mb']:.1f}"])


print()
print(f"Container, 20000x20000 mode 0 (1.2 GB), default budget of 8 tiles: medians of "
      f"{counts(repetitions)} repetitions, one thread, wall time.")
print()
show(["case", "ms", "MB/s", "/ plain file"], [False, True, True, True], rows)
if memory:
    print()
    show(["case", "peak resident MB", "budget MB"], [False, True, True], memory)
sys.exit(1 if any_failed(runs) else 0)
EOF
}

# Reads the colour-adjustment benchmarks' JSON and prints the table described at the top.
tone_table() {
    "$PYTHON" - "$TONE_JSON" "$ROOT/bench" <<'EOF'
import sys
sys.path.insert(0, sys.argv.pop())   # bench/, for tables.py
from tables import any_failed, counts, mpix, ms, read_runs, show

CASES = [("brightness_contrast", "brightness and contrast", None), ("colour_balance", "colour balance", None),
         ("hls", "HLS", "opencv_hls"), ("hsv", "HSV", "opencv_hsv"), ("monotone", "monotone", None)]
PEERS = [("floor_lut", "plain lookup pass (floor)"), ("opencv_lut", "OpenCV LUT"),
         ("opencv_hls", "OpenCV to HLS and back"), ("opencv_hsv", "OpenCV to HSV and back")]
runs, _, repetitions, _ = read_runs(sys.argv[1])

rows = []
for bits in (24, 48):
    group = f"tone_{bits}/"
    floor = runs.get(group + "floor_lut")
    for name, label, peer in CASES:
        r = runs.get(group + "ours_" + name)
        if r is None:
            continue
        if isinstance(r, str):
            rows.append([f"{bits}-bit {label}", r, "", "", "", ""])
            continue
        over_floor = f"{r[0] / floor[0]:.2f}" if isinstance(floor, tuple) else ""
        p = runs.get(group + peer) if peer else None
        over_peer = f"{r[0] / p[0]:.2f}" if isinstance(p, tuple) else ""
        rows.append([f"{bits}-bit {label}", ms(r[0]), mpix(r[1], r[0]), over_floor,
                     ms(p[0]) if isinstance(p, tuple) else "", over_peer])
    for name, label in PEERS:
        p = runs.get(group + name)
        if p is not None:
            rows.append([f"{bits}-bit {label}", p if isinstance(p, str) else ms(p[0]),
                         "" if isinstance(p, str) else mpix(p[1], p[0]), "", "", ""])
if not rows:
    sys.exit(0)

print()
print(f"Colour adjustments, 4000x3000: medians of {counts(repetitions)} "
      f"repetitions, one thread, wall time.")
print()
show(["case", "ms", "Mpix/s", "/ floor", "OpenCV round trip ms", "/ OpenCV"],
     [False, True, True, True, True, True], rows)
sys.exit(1 if any_failed(runs) else 0)
EOF
}

# Reads the tone benchmarks' JSON and prints the tone table described at the top.
curves_table() {
    "$PYTHON" - "$CURVES_JSON" "$ROOT/bench" <<'EOF'
import sys
sys.path.insert(0, sys.argv.pop())   # bench/, for tables.py
from tables import any_failed, counts, mpix, ms, read_runs, show

CASES = [("ours_tone", "ControlRGBTone (4-point curve)"), ("ours_tone2", "ControlRGBTone2 (tables)"),
         ("ours_linear", "ControlRGBLinear"), ("ours_gamma", "GammaCorrect"),
         ("ours_reverse", "ReverseImageColor"), ("ours_klevel", "ControlKLevel (4-point curve)"),
         ("floor_lut", "plain lookup pass (floor)"), ("opencv_lut", "OpenCV LUT"),
         ("ours_histogram", "GetHistogram"), ("floor_read", "plain read (histogram floor)")]
runs, _, repetitions, _ = read_runs(sys.argv[1])

rows = []
for bits in ("24", "48", "64"):
    for case, label in CASES:
        r = runs.get(f"{bits}/{case}")
        if r is None:
            continue
        if isinstance(r, str):
            rows.append([f"{bits}-bit {label}", r, "", "", ""])
            continue
        floor = runs.get(f"{bits}/floor_read" if case == "ours_histogram" else f"{bits}/floor_lut")
        peer = runs.get(f"{bits}/opencv_lut")
        over = lambda p: f"{r[0] / p[0]:.2f}" if isinstance(p, tuple) and case.startswith("ours") else ""
        rows.append([f"{bits}-bit {label}", ms(r[0]), mpix(r[1], r[0]), over(floor),
                     over(peer) if case != "ours_histogram" else ""])
if not rows:
    sys.exit(0)

print()
print(f"Tone adjustments and histogram, 4000x3000: medians of {counts(repetitions)} "
      "repetitions, one thread, wall time.")
print()
show(["case", "ms", "Mpix/s", "/ floor", "/ OpenCV LUT"], [False, True, True, True, True], rows)
sys.exit(1 if any_failed(runs) else 0)
EOF
}

# Reads the container operations' JSON and prints the table described at the top.
container_ops_table() {
    "$PYTHON" - "$CONTAINER_OPS_JSON" "$ROOT/bench" <<'EOF'
import sys
sys.path.insert(0, sys.argv.pop())   # bench/, for tables.py
from tables import any_failed, mpix, ms, read_runs, show

LABELS = {"resize": "ResizeImage 12000x9000 -> 6000x4500", "rotate": "RotateImage 12000x9000 by 30 degrees"}
runs, order, _, entries = read_runs(sys.argv[1], medians=False)   # one run per case
if not runs:
    sys.exit(0)

rows = []
for name in order:
    group, _, which = name.partition("/")
    side, _, method = which.partition("_")
    if side != "ours":
        continue
    r, p = runs[name], runs.get(f"{group}/opencv_{method}", "not run")
    case = f"{LABELS[group]} {method.replace('_', '-')}"
    if isinstance(r, str):
        rows.append([case, r, "", "", "", "", "", ""])
        continue
    (t, pixels), peak = r, entries[name]["peak_rss_mb"]
    if isinstance(p, str):
        rows.append([case, ms(t), p, "", mpix(pixels, t), "", f"{peak:.0f}", ""])
        continue
    q, peer_pixels = p
    rows.append([case, ms(t), ms(q), f"{t / q:.2f}", mpix(pixels, t), mpix(peer_pixels, q),
                 f"{peak:.0f}", f"{entries[f'{group}/opencv_{method}']['peak_rss_mb']:.0f}"])


print()
print("Container operations, 12000x9000 mode 0 (309 MiB) with a budget of 4 tiles of 12000x44, against OpenCV "
      "on a Mat in memory: one call each, one thread, wall time.")
print()
show(["case", "ours ms", "OpenCV ms", "ours / OpenCV", "our Mpix/s", "OpenCV Mpix/s", "our peak MB", "OpenCV peak MB"],
     [False, True, True, True, True, True, True, True], rows)
sys.exit(1 if any_failed(runs) else 0)
EOF
}

main() {
    install_missing
    build
    local failed=0
    "$DIR/bench/wendax_resample_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_out="$JSON" --benchmark_out_format=json "$@"
    if [[ -s $JSON ]]; then table || failed=1; fi
    "$DIR/bench/wendax_quantize_bench" --raw_dir="$DIR" --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true --benchmark_out="$QUANTIZE_JSON" --benchmark_out_format=json "$@"
    if [[ -s $QUANTIZE_JSON ]]; then
        "$PYTHON" "$ROOT/bench/quantize_pillow.py" "$DIR" "$PILLOW_JSON"
        quantize_table || failed=1
    fi
    "$DIR/bench/wendax_output_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_out="$OUTPUT_JSON" --benchmark_out_format=json "$@"
    if [[ -s $OUTPUT_JSON ]]; then output_table || failed=1; fi
    "$DIR/bench/wendax_filters_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_out="$FILTERS_JSON" --benchmark_out_format=json "$@"
    rm -f "$FILTERS_DLL"
    if [[ -s $FILTERS_JSON ]] && build_dll_timing; then
        WINEPREFIX=${WINEPREFIX:-$ROOT/build/wineprefix} WINEDEBUG=-all \
            wine "$WIN32_DIR/filters_dll_timing.exe" >"$FILTERS_DLL" || echo "bench: the DLL timing failed" >&2
    fi
    if [[ -s $FILTERS_JSON ]]; then filters_table || failed=1; fi
    "$DIR/bench/wendax_curves_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_out="$CURVES_JSON" --benchmark_out_format=json "$@"
    if [[ -s $CURVES_JSON ]]; then curves_table || failed=1; fi
    "$DIR/bench/wendax_tone_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_out="$TONE_JSON" --benchmark_out_format=json "$@"
    if [[ -s $TONE_JSON ]]; then tone_table || failed=1; fi
    "$DIR/bench/wendax_effects_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_out="$EFFECTS_JSON" --benchmark_out_format=json "$@"
    if [[ -s $EFFECTS_JSON ]]; then effects_table || failed=1; fi
    "$DIR/bench/wendax_container_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_out="$CONTAINER_JSON" --benchmark_out_format=json "$@"
    if [[ -s $CONTAINER_JSON ]]; then container_table || failed=1; fi
    "$DIR/bench/wendax_container_ops_bench" --benchmark_out="$CONTAINER_OPS_JSON" --benchmark_out_format=json "$@"
    if [[ -s $CONTAINER_OPS_JSON ]]; then container_ops_table || failed=1; fi
    return "$failed"
}

main "$@"
