#!/usr/bin/env python3
"""Table and plot of a run of the real-host benchmark (bench_real_obs.py).

Usage: bench_report.py RESULTS.json PLOT.png > TABLE.md
Each figure is the median of the runs of its state. Every goal is in the
table; one whose states were run but lack a figure it needs is "not
measured", and the report then ends with status 1. The figures that the goals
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
    ("read_tiles_median_ms", "the panel's staging and reading back median ms (whole run)"),
    ("tile_redraws_per_second", "fewest drawings of one tile in a second (span)"),
    ("sheet_passes_per_second", "fewest passes of the panel in a second (span)"),
    ("tile_passes_missed", "most passes a tile missed in a second (span)"),
    ("frames_per_second", "host frames per second (span)"),
    ("tile_change_ms", "a change shows in the tile, ms"),
    ("host_preview_change_ms", "a change shows in the host's preview, ms"),
]
COUNTS = {"panel_rendering", "panel_pictures", "tile_redraws_per_second", "sheet_passes_per_second",
          "tile_passes_missed"}
FRAME = "stats_frame_ms"
# The benchmark's canvas runs at 30 fps.
FRAME_INTERVAL_MS = 1000.0 / 30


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


class Goals:
    """The goals of BENCHMARKS.md as (goal, figure, verdict), every one of
    them: a goal whose figures are missing is "not measured", saying why."""

    def __init__(self, table):
        self.table = table
        self.rows = []
        self.unmeasured = []  # goals whose states were run without a figure they need

    def get(self, state, key=FRAME):
        return self.table.get(state, {}).get(key)

    def overhead(self, state):
        return overhead(self.table, state)

    def add(self, text, needs, judge):
        """`needs`: the (state, figure) pairs the goal is judged on, "overhead"
        for a state's overhead; `judge` takes their values in that order and
        returns (figure text, met)."""
        values, missing = [], []
        for state, key in needs:
            value = self.overhead(state) if key == "overhead" else self.get(state, key)
            values.append(value)
            if value is None:
                missing.append((state, key))
        if not missing:
            figure, met = judge(*values)
            self.rows.append((text, figure, "met" if met else "missed"))
            return
        absent = sorted({state for pair in missing for state in self.absent(*pair)})
        lacking = [(state, key) for state, key in missing if not self.absent(state, key)]
        if lacking:
            self.unmeasured.append(text)
            why = "no figure: " + ", ".join("%s of %s" % (key, state) for state, key in lacking)
        else:
            why = "not run: " + ", ".join(absent)
        self.rows.append((text, why, "not measured"))

    def absent(self, state, key):
        """The states not run that a missing figure needs: the state, the
        baseline of an overhead, the second run of a spread."""
        if state not in self.table:
            return [state]
        if key == "overhead" and self.table[state]["baseline"] not in self.table:
            return [self.table[state]["baseline"]]
        if key.endswith("_spread") and self.table[state]["runs"] < 2:
            return ["a second run of %s" % state]
        return []


def goals(table):
    """Each goal of BENCHMARKS.md, judged on the table: a Goals."""
    g = Goals(table)
    # The host counts a frame within its budget only in its profiler, which spans its whole run.
    g.add("frames within budget with the grid (every tile in view) at most 0.2 points below the list",
          [("grid-wide", "within_budget_percent"), ("list", "within_budget_percent"),
           ("grid-wide", "stats_skipped_percent"), ("list", "stats_skipped_percent")],
          lambda grid, listed, grid_skipped, list_skipped: (
              "%.2f %% against %.2f %% (whole run; frames skipped in the span: %.2f %% against %.2f %%)"
              % (grid, listed, grid_skipped, list_skipped), grid >= listed - 0.2))
    versus = lambda a, b: "%.2f ms against %.2f ms" % (a, b)  # noqa: E731
    g.add("12 tiles in view: overhead at most half the Multiview's", [("grid-wide", "overhead"),
                                                                    ("multiview", "overhead")],
          lambda grid, multiview: (versus(grid, multiview), grid <= multiview / 2))
    g.add("overhead of the grid (every tile in view) at most a third of the Multiview's",
          [("grid-wide", "overhead"), ("multiview", "overhead")],
          lambda grid, multiview: (versus(grid, multiview), grid <= multiview / 3))
    for state, factor, text in (("grid-48-wide", 2, "48 tiles in view, every frame: overhead at most twice"),
                                ("grid-48-wide-10-per-second", 1, "48 tiles in view, 10 per second: overhead at most"),
                                ("grid-48-wide-automatic", 1, "48 tiles in view, Automatic: overhead at most")):
        g.add("%s the Multiview's (25 scenes)%s" % (text, " (a goal under X11)" if "automatic" in state else ""),
              [(state, "overhead"), ("multiview-48", "overhead")],
              lambda value, multiview, factor=factor: (versus(value, multiview), value <= factor * multiview))
    g.add("two tiles in view cost at most a quarter of twelve", [("grid", "overhead"), ("grid-wide", "overhead")],
          lambda grid, wide: (versus(grid, wide), grid <= max(wide, 0) / 4))
    for state in ("grid-minimized", "grid-dock-closed"):
        g.add("%s: overhead within the run-to-run noise of zero" % state,
              [(state, "overhead"), ("list", FRAME + "_spread")],
              lambda value, noise: ("%.2f ms; noise (spread of the list's runs) %.2f ms" % (value, noise),
                                    abs(value) <= noise))
    for state in ("follow-program", "follow-preview", "fixed-scene"):
        g.add("%s: overhead at most a third of the grid's" % state, [(state, "overhead"), ("grid", "overhead")],
              lambda value, grid: (versus(value, grid), value <= max(grid, 0) / 3))
    for state in ("grid-wide", "grid-48-wide"):
        g.add("%s every second frame: overhead at most 60 %% of every frame's" % state,
              [(state + "-every-second-frame", "overhead"), (state, "overhead")],
              lambda second, every: (versus(second, every), second <= 0.6 * max(every, 0)))
    # The single preview is one more display in the main window, as studio mode's program view is.
    for state in ("follow-program", "follow-preview", "fixed-scene"):
        g.add("%s: overhead at most the host's studio mode's" % state,
              [(state, "overhead"), ("studio-mode", "overhead")],
              lambda single, studio: (versus(single, studio), single <= max(studio, 0)))
    # Three frames at the benchmark's 30 fps; both figures are late by up to one screenshot alike.
    g.add("grid-wide: a change shows in its tile at most 3 frames (100 ms) after the host's preview shows it",
          [("grid-wide", "tile_change_ms"), ("grid-wide", "host_preview_change_ms")],
          lambda tile, preview: ("%.0f ms against %.0f ms" % (tile, preview), tile - preview <= 100))
    automatic_goals(g)
    return g


def automatic_goals(g):
    """The goals of the Automatic refresh. A second of the span holds as many
    passes as frames, give or take one where the clock's second cuts a frame."""
    g.add("grid-wide-automatic (12 tiles): every picture every frame",
          [("grid-wide-automatic", "tile_passes_missed"), ("grid-wide-automatic", "sheet_passes_per_second"),
           ("grid-wide-automatic", "frames_per_second")],
          lambda missed, passes, fps: (
              "at most %d passes missed by a tile in a second; at least %d passes in a second, the host %.1f "
              "frames a second" % (missed, passes, fps), missed == 0 and passes >= round(fps) - 1))
    tenth = FRAME_INTERVAL_MS / 10
    for state in ("grid-48-wide-automatic", "grid-96-wide-automatic"):
        g.add("%s: the panel's own drawing (vantelo_render_tiles + vantelo_read_tiles) at most a tenth of the "
              "frame interval (%.2f ms) at the median" % (state, tenth),
              [(state, "render_tiles_median_ms"), (state, "read_tiles_median_ms")],
              lambda render, read: ("%.2f + %.2f = %.2f ms" % (render, read, render + read), render + read <= tenth))
        g.add("%s: every tile redrawn at least 5 times a second" % state,
              [(state, "tile_redraws_per_second"), (state, "panel_pictures")],
              lambda redraws, pictures: ("the fewest drawings of one of the %d tiles in view in a second: %d"
                                         % (pictures, redraws), redraws >= 5))


def write_table(table):
    print("| state | runs | " + " | ".join(label for _, label in FIGURES) + " | overhead ms | over |")
    print("|---|---:|" + "---:|" * (len(FIGURES) + 1) + "---|")
    for state, row in table.items():
        cells = [fmt(row[key], 0 if key in COUNTS else 2) for key, _ in FIGURES]
        base = row["baseline"] if row["baseline"] != state else ""
        print("| %s | %d | %s | %s | %s |" % (state, row["runs"], " | ".join(cells),
                                             fmt(overhead(table, state)) if base else "", base))
    print()
    print("| goal | figure | |")
    print("|---|---|---|")
    judged = goals(table)
    for text, figure, verdict in judged.rows:
        print("| %s | %s | %s |" % (text, figure, verdict))
    return judged.unmeasured


def plot(table, path):
    states = [s for s in table if table[s]["baseline"] != s]
    values = [overhead(table, s) or 0.0 for s in states]
    halves = [(table[s].get(FRAME + "_spread") or 0.0) / 2 for s in states]
    within = [table[s].get("within_budget_percent") for s in table]
    drawing = [s for s in table if table[s].get("read_tiles_median_ms") is not None and "minimized" not in s
               and "closed" not in s]
    fig, (left, middle, right) = plt.subplots(1, 3, figsize=(19, 8))
    colours = ["#c04040" if s.startswith("multiview") else ("#e08020" if "automatic" in s else "#4070c0")
               for s in states]
    left.barh(states, values, xerr=halves, color=colours)
    left.axvline(0, color="black", linewidth=0.8)
    left.set_xlabel("graphics thread frame time over the host's list in the same situation, ms\n"
                    "(median of runs; lines: ± half the range of the runs)")
    left.invert_yaxis()
    render = [table[s].get("render_tiles_median_ms") or 0.0 for s in drawing]
    read = [table[s]["read_tiles_median_ms"] for s in drawing]
    middle.barh(drawing, render, color="#4070c0", label="vantelo_render_tiles")
    middle.barh(drawing, read, left=render, color="#80a0e0", label="vantelo_read_tiles")
    middle.axvline(FRAME_INTERVAL_MS / 10, color="#c04040", linewidth=1, label="a tenth of the frame interval")
    middle.set_xlabel("the panel's own graphics-thread work, median ms\n(the host's profiler, whole run)")
    middle.legend(loc="lower right", fontsize="small")
    middle.invert_yaxis()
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
    unmeasured = write_table(table)
    plot(table, sys.argv[2])
    for text in unmeasured:
        print("bench_report: not measured although its states were run: %s" % text, file=sys.stderr)
    return 1 if unmeasured else 0


if __name__ == "__main__":
    sys.exit(main())
