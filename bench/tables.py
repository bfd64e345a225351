"""tables.py: what the result tables of tools/bench.sh share: the cases of a Google Benchmark JSON
file, figures to about three digits and Markdown tables with aligned columns."""

import json
from collections import namedtuple

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

# cases: name -> (ms, pixels) or "failed: <message>"; order: the names as they first appear;
# repetitions: the repetition counts of the medians; entries: name -> the JSON entry of its
# figure (its counters).
Runs = namedtuple("Runs", "cases order repetitions entries")


def case_name(entry):
    """A case's name: the run's, without Google Benchmark's /iterations:N and /real_time."""
    return entry.get("run_name", entry["name"]).split("/iterations")[0].removesuffix("/real_time")


def read_runs(path, name=case_name, medians=True):
    """The cases of a Google Benchmark JSON file, each named by `name`(entry). With `medians` a
    case's figure is the median of its repetitions (other entries are skipped); else it is its one
    run (aggregates are skipped). A case that reported an error is "failed: <message>"."""
    cases, order, repetitions, entries = {}, [], set(), {}
    for b in json.load(open(path))["benchmarks"]:
        aggregate = b.get("run_type") == "aggregate"
        if not medians and aggregate:
            continue
        case = name(b)
        if b.get("error_occurred"):
            cases[case] = "failed: " + b.get("error_message", "")
        elif not medians or (aggregate and b.get("aggregate_name") == "median"):
            cases[case] = (b["real_time"] * TO_MS[b["time_unit"]], b.get("pixels", 0.0))
            entries[case] = b
            if medians:
                repetitions.add(b.get("repetitions"))
        else:
            continue
        if case not in order:
            order.append(case)
    return Runs(cases, order, repetitions, entries)


def counts(repetitions):
    """The repetition counts of a table's medians as its title gives them: "5", or "3 or 5"."""
    return " or ".join(sorted(str(n) for n in repetitions))


def any_failed(cases):
    """Whether any case of read_runs' cases failed (its figure is a "failed: ..." message)."""
    return any(isinstance(r, str) for r in cases.values())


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
