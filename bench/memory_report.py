#!/usr/bin/env python3
"""Table and plot of the real host's resident memory through long random runs.

Usage: memory_report.py PLOT.png LABEL=MEMORY.csv [LABEL=MEMORY.csv ...] > TABLE.md
Each CSV is a run's memory.csv (tests/real_obs/random_run.py: seconds, start,
step, vmrss_kib). The table gives, for each run, the resident memory at its
start, after ten minutes and at its end, and its growth after the first ten
minutes in MiB an hour: the slope of a least-squares line through the samples
from then on, with its standard error, and the same growth in MiB per thousand steps of the run, for
runs whose steps came at different rates. A run whose host was started again
is measured over its longest start, from ten minutes into it. The plot shows every run's memory against the
minutes of its run.
"""
import csv
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

SETTLE = 600  # seconds of a start before its growth is measured
MIB = 1024.0  # KiB in a MiB


def load(path):
    """[(seconds, start, step, kib)] in the file's order."""
    with open(path) as f:
        return [(float(r["seconds"]), int(r["start"]), int(r["step"]), int(r["vmrss_kib"])) for r in csv.DictReader(f)]


def fit(points):
    """(slope, its standard error) of a least-squares line through [(x, y)],
    or (None, None) for fewer than three points."""
    n = len(points)
    if n < 3:
        return None, None
    mx = sum(x for x, _ in points) / n
    my = sum(y for _, y in points) / n
    sxx = sum((x - mx) ** 2 for x, _ in points)
    if not sxx:
        return None, None
    b = sum((x - mx) * (y - my) for x, y in points) / sxx
    residuals = sum((y - my - b * (x - mx)) ** 2 for x, y in points)
    return b, (residuals / (n - 2) / sxx) ** 0.5


def growth(samples):
    """(MiB an hour, its standard error, and MiB per thousand steps after the
    first ten minutes of the longest start, that start's number, the minutes
    measured), or (None, None, None, start, 0)."""
    starts = {}
    for sample in samples:
        starts.setdefault(sample[1], []).append(sample)
    start, rows = max(starts.items(), key=lambda kv: kv[1][-1][0] - kv[1][0][0])
    begun = rows[0][0]
    later = [(s - begun, step, kib) for s, _, step, kib in rows if s - begun >= SETTLE]
    per_second, error = fit([(s, kib) for s, _, kib in later])
    if per_second is None:
        return None, None, None, start, 0
    per_step = fit([(step, kib) for _, step, kib in later])[0]
    return (per_second * 3600 / MIB, error * 3600 / MIB, per_step * 1000 / MIB if per_step is not None else None,
            start, (later[-1][0] - later[0][0]) / 60)


def at(samples, seconds):
    """The first sample at or after `seconds`, else the last."""
    return next((s for s in samples if s[0] >= seconds), samples[-1])


def table(runs):
    print("| run | samples | minutes | starts | steps | at start, MiB | after 10 min, MiB | at end, MiB "
          "| growth after 10 min, MiB/h | MiB per 1000 steps |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for label, samples in runs:
        rate, error, per_steps, start, minutes = growth(samples)
        starts = len({s[1] for s in samples})
        measured = "n/a" if rate is None else "%+.1f ± %.1f" % (rate, error)
        if rate is not None and starts > 1:
            measured += " (start %d, %.0f min)" % (start, minutes)
        print("| %s | %d | %.0f | %d | %d | %.0f | %.0f | %.0f | %s | %s |" % (
            label, len(samples), samples[-1][0] / 60, starts, samples[-1][2], samples[0][3] / MIB,
            at(samples, SETTLE)[3] / MIB, samples[-1][3] / MIB, measured,
            "n/a" if per_steps is None else "%+.1f" % per_steps))


def plot(runs, path):
    fig, ax = plt.subplots(figsize=(10, 6))
    for index, (label, samples) in enumerate(runs):
        # One line per start of the host: a restart is a new process.
        for number, start in enumerate(sorted({s[1] for s in samples})):
            rows = [s for s in samples if s[1] == start]
            ax.plot([s[0] / 60 for s in rows], [s[3] / MIB for s in rows], color=plt.cm.tab10(index),
                    label=label if number == 0 else None, linewidth=1.2)
    ax.axvline(SETTLE / 60, color="grey", linestyle=":", linewidth=1)
    ax.set_xlabel("minutes of the run")
    ax.set_ylabel("resident memory of the host (VmRSS), MiB")
    ax.set_title("The real OBS Studio through long random runs: with the panel, and with its own list alone")
    ax.grid(True, alpha=0.3)
    ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(path, dpi=100)


def main():
    runs = []
    for argument in sys.argv[2:]:
        label, path = argument.split("=", 1)
        samples = load(path)
        if samples:
            runs.append((label, samples))
    table(runs)
    plot(runs, sys.argv[1])


if __name__ == "__main__":
    main()
