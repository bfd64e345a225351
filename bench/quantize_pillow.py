#!/usr/bin/python3
"""quantize_pillow.py: Pillow's Image.quantize onto the built-in engine's 256 colours, timed on the
pixels that bench/quantize_bench.cpp wrote with --raw_dir (tools/bench.sh runs both).

Usage: quantize_pillow.py RAW_DIR OUT_JSON

Reads RAW_DIR/quantize_input.bgr (4000 x 3000, 24-bit rows as a DIB stores them: bottom-up, blue
first) and, when it is there, RAW_DIR/quantize_nearest.idx (our nearest-colour indices, bottom-up).
Each case is checked once, then timed five times with time.perf_counter (one thread: Pillow's
conversion has one); OUT_JSON gets the medians in ms and, for Dither.NONE, the number of pixels
whose index differs from ours.
"""

import json
import statistics
import sys
import time

from PIL import Image, ImageChops

WIDTH, HEIGHT = 4000, 3000
RUNS = 5


def builtin_palette():
    """The built-in engine's colours in index order, as 768 bytes red, green, blue."""
    cube6 = [0x00, 0x33, 0x66, 0x99, 0xCC, 0xFF]
    cube3 = [0xD9, 0xE6, 0xF3]
    cube2 = [0x77, 0x88]
    colours = [(r, g, b) for r in cube6 for g in cube6 for b in cube6]    # 0-215: 36 r + 6 g + b
    colours += [(r, g, b) for r in cube3 for g in cube3 for b in cube3]   # 216-242
    colours += [(r, g, b) for r in cube2 for g in cube2 for b in cube2]   # 243-250
    colours += [(v, v, v) for v in (0x08, 0x11, 0x19, 0x22, 0x2A)]        # 251-255
    assert len(colours) == 256
    return bytes(c for colour in colours for c in colour)


def read_rows(path, mode, rawmode, stride):
    """An image of WIDTH x HEIGHT from rows stored bottom-up, `stride` bytes each."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) != stride * HEIGHT:
        sys.exit(f"quantize_pillow: {path} holds {len(data)} bytes, not {stride * HEIGHT}")
    return Image.frombytes(mode, (WIDTH, HEIGHT), data, "raw", rawmode, stride, -1)


def check(result, palette):
    """Empty when `result` is a P image of the input's size over our palette."""
    if result.mode != "P" or result.size != (WIDTH, HEIGHT):
        return f"the result is {result.mode} {result.size[0]} x {result.size[1]}"
    if bytes(result.getpalette()[:768]) != palette:
        return "the result's palette is not the built-in palette"
    return ""


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    raw_dir, out_path = sys.argv[1], sys.argv[2]
    source = read_rows(f"{raw_dir}/quantize_input.bgr", "RGB", "BGR", WIDTH * 3)
    palette = builtin_palette()
    palette_image = Image.new("P", (1, 1))
    palette_image.putpalette(palette)
    try:
        ours = read_rows(f"{raw_dir}/quantize_nearest.idx", "L", "L", (WIDTH + 3) // 4 * 4)
    except FileNotFoundError:
        ours = None   # the naive case, which writes it, did not run

    cases = {}
    for name, dither in (("none", Image.Dither.NONE), ("floydsteinberg", Image.Dither.FLOYDSTEINBERG)):
        result = source.quantize(palette=palette_image, dither=dither)
        fault = check(result, palette)
        if fault:
            cases[name] = {"error": fault}
            continue
        times = []
        for _ in range(RUNS):
            start = time.perf_counter()
            result = source.quantize(palette=palette_image, dither=dither)
            times.append((time.perf_counter() - start) * 1e3)
        cases[name] = {"ms": statistics.median(times), "runs": RUNS, "pixels": WIDTH * HEIGHT}
        if dither == Image.Dither.NONE and ours is not None:
            indices = Image.frombytes("L", result.size, result.tobytes())
            cases[name]["differ"] = WIDTH * HEIGHT - ImageChops.difference(indices, ours).histogram()[0]

    with open(out_path, "w") as f:
        json.dump({"pillow": Image.__version__, "cases": cases}, f, indent=2)


if __name__ == "__main__":
    main()
