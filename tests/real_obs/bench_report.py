#!/usr/bin/env python3
"""Table and plot of a run of the real-host benchmark (bench_real_obs.py).

Usage: bench_report.py RESULTS.json PLOT.png > TABLE.md
Each figure is the median of the runs of its state. Overheads are taken against
the host's own scene list in the same run: "list" for the default layout, and
"list-wide" (the dock as wide as in grid-wide) for the states whose dock is
widened, since a wider dock leaves the host's own preview smaller and cheaper.
"""
import json
import statistics
import sys
from collections import OrderedDict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

FIGURES = [
    ("graphics_median_ms", "graphics thread median ms"),
    ("graphics_p99_ms", "99th percentile ms"),
    ("within_budget_percent", "frames within budget %"),
    ("render_displays_median_ms", "render_displays median ms"),
    ("stats_frame_ms", "GetStats frame ms"),
    ("stats_skipped_percent", "skipped frames %"),
    ("cpu_percent", "process CPU %"),
]
WIDE = {"grid-wide", "list-wide"}


def baseline(state):
    return "list-wide" if state in WIDE else "list"


def medians(results):
    by_state = OrderedDict()
    for r in results:
        by_state.setdefault(r["state"], []).append(r)
    table = OrderedDict()
    for state, runs in by_state.items():
        row = {"runs": len(runs)}
        for key, _ in FIGURES:
            values = [r[key] for r in runs if r.get(key) is not None]
            row[key] = statistics.median(values) if values else None
            row[key + "_spread"] = (max(values) - min(values)) if len(values) > 1 else None
        table[state] = row
    return table


def overhead(table, state, key="render_displays_median_ms"):
    base = table.get(baseline(state), {}).get(key)
    value = table.get(state, {}).get(key)
    return None if base is None or value is None else value - base


def fmt(value, digits=2):
    return "–" if value is None else ("%.*f" % (digits, value))


def goals(table):
    """Each goal of BENCHMARKS.md as (goal, figure, met)."""
    out = []

    def add(text, figure, met):
        out.append((text, figure, "met" if met else ("missed" if met is not None else "not measured")))

    within_grid = table.get("grid-wide", {}).get("within_budget_percent")
    within_list = table.get("list", {}).get("within_budget_percent")
    if within_grid is not None and within_list is not None:
        add("frames within budget, grid (12 in view), at most 0.2 points below the list",
            "%.2f %% against %.2f %%" % (within_grid, within_list), within_grid >= within_list - 0.2)
    grid_wide, multiview = overhead(table, "grid-wide"), overhead(table, "multiview")
    grid_wide_list = None
    if table.get("grid-wide") and table.get("list"):
        grid_wide_list = table["grid-wide"]["render_displays_median_ms"] - table["list"]["render_displays_median_ms"]
    if grid_wide_list is not None and multiview is not None:
        add("render_displays overhead of the grid (12 in view) over the list at most a third of the Multiview's",
            "%.2f ms against %.2f ms (over the list of the same dock width: %s ms)"
            % (grid_wide_list, multiview, fmt(grid_wide)), grid_wide_list <= multiview / 3)
    grid = overhead(table, "grid")
    if grid is not None and grid_wide is not None:
        add("two tiles in view cost at most a quarter of twelve (each over the list of its dock width)",
            "%.2f ms against %.2f ms" % (grid, grid_wide), grid <= max(grid_wide, 0) / 4)
    noise = table.get("list", {}).get("render_displays_median_ms_spread")
    for state in ("grid-minimized", "grid-dock-closed"):
        value = overhead(table, state)
        if value is not None:
            add("%s: overhead within the run-to-run noise of zero" % state,
                "%.2f ms, noise (spread of the list's runs) %s ms" % (value, fmt(noise)),
                noise is not None and abs(value) <= max(noise, 0.1))
    for state in ("follow-program", "follow-preview", "fixed-scene"):
        value = overhead(table, state)
        if value is not None and grid is not None:
            add("%s: overhead at most a third of the grid's" % state, "%.2f ms against %.2f ms" % (value, grid),
                value <= max(grid, 0) / 3)
    return out


def write_table(table):
    print("| state | runs | " + " | ".join(label for _, label in FIGURES) + " | render_displays overhead ms |")
    print("|---|---:|" + "---:|" * (len(FIGURES) + 1))
    for state, row in table.items():
        cells = [fmt(row[key]) for key, _ in FIGURES]
        print("| %s | %d | %s | %s |" % (state, row["runs"], " | ".join(cells), fmt(overhead(table, state))))
    print()
    print("| goal | figure | |")
    print("|---|---|---|")
    for text, figure, verdict in goals(table):
        print("| %s | %s | %s |" % (text, figure, verdict))


def plot(table, path):
    states = [s for s in table if s not in ("list", "list-wide")]
    values = [overhead(table, s) or 0.0 for s in states]
    within = [table[s].get("within_budget_percent") for s in table]
    fig, (left, right) = plt.subplots(1, 2, figsize=(12, 4.5))
    left.barh(states, values, color=["#c04040" if s == "multiview" else "#4070c0" for s in states])
    left.axvline(0, color="black", linewidth=0.8)
    left.set_xlabel("render_displays median over the host's list, ms (median of runs)")
    left.invert_yaxis()
    right.barh(list(table), [w or 0.0 for w in within], color="#60a060")
    right.set_xlim(min([w for w in within if w is not None] or [90.0]) - 1, 100.2)
    right.set_xlabel("frames within the 33.3 ms budget, %")
    right.invert_yaxis()
    fig.tight_layout()
    fig.savefig(path, dpi=110)


def main():
    with open(sys.argv[1]) as f:
        results = json.load(f)
    table = medians(results)
    write_table(table)
    plot(table, sys.argv[2])


if __name__ == "__main__":
    main()
