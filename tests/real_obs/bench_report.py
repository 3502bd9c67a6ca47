#!/usr/bin/env python3
"""Table and plot of a run of the real-host benchmark (bench_real_obs.py).

Usage: bench_report.py RESULTS.json PLOT.png > TABLE.md
Each figure is the median of the runs of its state. The figures that the goals
are judged on are taken over each run's measuring span: the graphics thread's
frame time (the host's own average per second, read through GetStats) and the
frames it skipped. The host's profiler figures span the host's whole run, its
start and the set-up of the state included, and are given beside them.

An overhead is a state's frame time less that of its baseline, the host's own
scene list in the same situation and the same run (each run names it): the
default layout, the dock widened as far (a wider dock leaves the host's own
preview smaller and cheaper), studio mode on, the main window minimized (the
host then stops its own preview too), the Scenes dock closed, or 48 scenes.
"""
import json
import statistics
import sys
from collections import OrderedDict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

FIGURES = [
    ("panel_rendering", "panel displays rendering"),
    ("panel_pictures", "panel pictures drawn off screen"),
    ("stats_frame_ms", "frame ms (span)"),
    ("stats_skipped_percent", "skipped frames % (span)"),
    ("cpu_percent", "process CPU % (span)"),
    ("server_cpu_percent", "display server CPU % (span)"),
    ("graphics_median_ms", "graphics thread median ms (whole run)"),
    ("graphics_p99_ms", "99th percentile ms (whole run)"),
    ("within_budget_percent", "frames within budget % (whole run)"),
    ("render_displays_median_ms", "render_displays median ms (whole run)"),
    ("render_tiles_median_ms", "the panel's tile drawing median ms (whole run)"),
    ("tile_change_ms", "a change shows in the tile, ms"),
    ("host_preview_change_ms", "a change shows in the host's preview, ms"),
]
FRAME = "stats_frame_ms"


def medians(results):
    by_state = OrderedDict()
    for r in results:
        by_state.setdefault(r["state"], []).append(r)
    table = OrderedDict()
    for state, runs in by_state.items():
        row = {"runs": len(runs), "baseline": runs[0].get("baseline", "list")}
        for key, _ in FIGURES:
            values = [r[key] for r in runs if r.get(key) is not None]
            row[key] = statistics.median(values) if values else None
            row[key + "_spread"] = (max(values) - min(values)) if len(values) > 1 else None
        table[state] = row
    return table


def overhead(table, state, key=FRAME):
    base = table.get(table.get(state, {}).get("baseline"), {}).get(key)
    value = table.get(state, {}).get(key)
    return None if base is None or value is None else value - base


def fmt(value, digits=2):
    return "–" if value is None else ("%.*f" % (digits, value))


def goals(table):
    """Each goal of BENCHMARKS.md as (goal, figure, verdict)."""
    out = []

    def add(text, figure, met):
        out.append((text, figure, "not measured" if met is None else ("met" if met else "missed")))

    def get(state, key=FRAME):
        return table.get(state, {}).get(key)

    # The host counts a frame within its budget only in its profiler, which spans its whole run.
    within_grid, within_list = get("grid-wide", "within_budget_percent"), get("list", "within_budget_percent")
    if within_grid is not None and within_list is not None:
        add("frames within budget with the grid (every tile in view) at most 0.2 points below the list",
            "%.2f %% against %.2f %% (whole run; frames skipped in the span: %s %% against %s %%)"
            % (within_grid, within_list, fmt(get("grid-wide", "stats_skipped_percent")),
               fmt(get("list", "stats_skipped_percent"))), within_grid >= within_list - 0.2)
    grid_wide, multiview = overhead(table, "grid-wide"), overhead(table, "multiview")
    if grid_wide is not None and multiview is not None:
        add("12 tiles in view: overhead at most half the Multiview's",
            "%.2f ms against %.2f ms" % (grid_wide, multiview), grid_wide <= multiview / 2)
        add("overhead of the grid (every tile in view) at most a third of the Multiview's",
            "%.2f ms against %.2f ms" % (grid_wide, multiview), grid_wide <= multiview / 3)
    multiview_25 = overhead(table, "multiview-48")
    for state, factor, text in (("grid-48-wide", 2, "48 tiles in view, every frame: overhead at most twice"),
                                ("grid-48-wide-10-per-second", 1,
                                 "48 tiles in view, 10 per second: overhead at most")):
        value = overhead(table, state)
        if value is not None and multiview_25 is not None:
            add("%s the Multiview's (25 scenes)" % text, "%.2f ms against %.2f ms" % (value, multiview_25),
                value <= factor * multiview_25)
    grid = overhead(table, "grid")
    if grid is not None and grid_wide is not None:
        add("two tiles in view cost at most a quarter of twelve", "%.2f ms against %.2f ms" % (grid, grid_wide),
            grid <= max(grid_wide, 0) / 4)
    noise = get("list", FRAME + "_spread")
    for state in ("grid-minimized", "grid-dock-closed"):
        value = overhead(table, state)
        if value is not None:
            add("%s: overhead within the run-to-run noise of zero" % state,
                "%.2f ms; noise (spread of the list's runs) %s ms" % (value, fmt(noise)),
                None if noise is None else abs(value) <= noise)
    for state in ("follow-program", "follow-preview", "fixed-scene"):
        value = overhead(table, state)
        if value is not None and grid is not None:
            add("%s: overhead at most a third of the grid's" % state, "%.2f ms against %.2f ms" % (value, grid),
                value <= max(grid, 0) / 3)
    for state in ("grid-wide", "grid-48-wide"):
        every, second = overhead(table, state), overhead(table, state + "-every-second-frame")
        if every is not None and second is not None:
            add("%s every second frame: overhead at most 60 %% of every frame's" % state,
                "%.2f ms against %.2f ms" % (second, every), second <= 0.6 * max(every, 0))
    # The single preview is one more display in the main window, as studio mode's program view is.
    studio = overhead(table, "studio-mode")
    for state in ("follow-program", "follow-preview", "fixed-scene"):
        single = overhead(table, state)
        if single is not None and studio is not None:
            add("%s: overhead at most the host's studio mode's" % state,
                "%.2f ms against %.2f ms" % (single, studio), single <= max(studio, 0))
    # Three frames at the benchmark's 30 fps; both figures are late by up to one screenshot alike.
    tile, preview = get("grid-wide", "tile_change_ms"), get("grid-wide", "host_preview_change_ms")
    if tile is not None and preview is not None:
        add("grid-wide: a change shows in its tile at most 3 frames (100 ms) after the host's preview shows it",
            "%.0f ms against %.0f ms" % (tile, preview), tile - preview <= 100)
    return out


def write_table(table):
    print("| state | runs | " + " | ".join(label for _, label in FIGURES) + " | overhead ms | over |")
    print("|---|---:|" + "---:|" * (len(FIGURES) + 1) + "---|")
    for state, row in table.items():
        cells = [fmt(row[key], 0 if key.startswith("panel_") else 2) for key, _ in FIGURES]
        base = row["baseline"] if row["baseline"] != state else ""
        print("| %s | %d | %s | %s | %s |" % (state, row["runs"], " | ".join(cells),
                                             fmt(overhead(table, state)) if base else "", base))
    print()
    print("| goal | figure | |")
    print("|---|---|---|")
    for text, figure, verdict in goals(table):
        print("| %s | %s | %s |" % (text, figure, verdict))


def plot(table, path):
    states = [s for s in table if table[s]["baseline"] != s]
    values = [overhead(table, s) or 0.0 for s in states]
    halves = [(table[s].get(FRAME + "_spread") or 0.0) / 2 for s in states]
    within = [table[s].get("within_budget_percent") for s in table]
    fig, (left, right) = plt.subplots(1, 2, figsize=(13, 7))
    colours = ["#c04040" if s.startswith("multiview") else "#4070c0" for s in states]
    left.barh(states, values, xerr=halves, color=colours)
    left.axvline(0, color="black", linewidth=0.8)
    left.set_xlabel("graphics thread frame time over the host's list in the same situation, ms\n"
                    "(median of runs; lines: ± half the range of the runs)")
    left.invert_yaxis()
    right.barh(list(table), [w or 0.0 for w in within], color="#60a060")
    right.set_xlim(min([w for w in within if w is not None] or [90.0]) - 1, 100.2)
    right.set_xlabel("frames within the 33.3 ms budget, %\n(the host's profiler, whole run)")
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
