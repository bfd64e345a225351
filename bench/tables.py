"""tables.py: what the result tables of tools/bench.sh share: figures to about three digits and
Markdown tables with aligned columns."""

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def ms(v):
    """Milliseconds to about 3 digits."""
    return f"{v:.{3 if v < 1 else 2 if v < 10 else 1 if v < 100 else 0}f}"


def mpix(pixels, v):
    """Megapixels per second of `pixels` in `v` milliseconds."""
    return f"{pixels / (v * 1e3):.0f}"


def show(header, right, body):
    """Prints a Markdown table; `right[i]` aligns column i to the right."""
    widths = [max(len(str(r[i])) for r in [header] + body) for i in range(len(header))]
    cell = lambda v, i: str(v).rjust(widths[i]) if right[i] else str(v).ljust(widths[i])
    print("| " + " | ".join(cell(h, i) for i, h in enumerate(header)) + " |")
    print("|" + "|".join(("-" * (w + 1) + ":") if right[i] else "-" * (w + 2) for i, w in enumerate(widths)) + "|")
    for r in body:
        print("| " + " | ".join(cell(v, i) for i, v in enumerate(r)) + " |")
