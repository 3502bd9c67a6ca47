#!/usr/bin/env python3
"""Table and plot of a vantelo_bench run.

Usage: report.py RESULTS.json PLOT.png > TABLE.md
The table gives, for each case and number of scenes, the user-interface
thread's CPU time and the wall-clock time per iteration, and the counters; the
plot shows the CPU time of each case against the number of scenes.
"""
import json
import sys
from collections import OrderedDict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def load(path):
    with open(path) as f:
        data = json.load(f)
    cases = OrderedDict()
    for bench in data["benchmarks"]:
        parts = bench["name"].split("/")
        case, arg = parts[0], int(parts[1])
        cases.setdefault(case, OrderedDict())[arg] = bench
    return data["context"], cases


# Cases whose argument is not a number of scenes.
NOT_SCENES = {"DrawFrame"}

COUNTERS = ["refreshes", "tiles_in_view", "pictures_drawn", "displays_created", "displays_live", "displays_enabled",
            "rss_kib_per_100_tiles", "heap_kib_per_100_tiles", "frame_us_median", "frame_us_p99", "rebinds",
            "tiles_filtered_in", "tiles_remade"]


def table(context, cases):
    print(f"Run {context.get('date', '')} on {context.get('num_cpus', '?')} CPUs at "
          f"{context.get('mhz_per_cpu', '?')} MHz, load average {context.get('load_avg', '?')}.")
    print()
    print("| case | scenes | CPU ms | wall ms | counters |")
    print("|---|---:|---:|---:|---|")
    for case, runs in cases.items():
        for arg, bench in runs.items():
            if "error_message" in bench:
                print(f"| {case} | {arg} | error | | {bench['error_message']} |")
                continue
            counters = ", ".join(f"{c} {bench[c]:g}" for c in COUNTERS if c in bench)
            label = f" ({bench['label']})" if bench.get("label") else ""
            scenes = "2" if case in NOT_SCENES else str(arg)
            print(f"| {case}{label} | {scenes} | {bench['cpu_time']:.3f} | {bench['real_time']:.3f} | {counters} |")


def goals(cases):
    def cpu(case, scenes):
        bench = cases.get(case, {}).get(scenes)
        return None if bench is None or "error_message" in bench else bench["cpu_time"]

    def line(goal, value, limit, unit=""):
        if value is None or limit is None:
            print(f"| {goal} | not measured | | |")
            return
        verdict = "met" if value <= limit else f"missed by {value / limit:.2f}x"
        print(f"| {goal} | {value:.3f}{unit} | {limit:.3f}{unit} | {verdict} |")

    print()
    print("| goal | measured | limit | verdict |")
    print("|---|---:|---:|---|")
    first = cpu("FirstBuild", 500)
    nothing = cpu("NothingChanged", 500)
    line("nothing changed @500 <= first build @500 / 100", nothing, first / 100 if first else None, " ms")
    line("program changed @500 <= 2 x nothing changed @500", cpu("ProgramChanged", 500),
         2 * nothing if nothing else None, " ms")
    for case in cases:
        if case in NOT_SCENES:
            continue
        at500, at1000 = cpu(case, 500), cpu(case, 1000)
        line(f"{case} @1000 <= 2.2 x @500", at1000, 2.2 * at500 if at500 else None, " ms")
    # Type to filter: a key costs a nothing-changed refresh plus the tiles that
    # appear, which scrolling a view of new tiles into view measures; clearing
    # the filter brings every tile back, as a full layout of them all does.
    nothing1000 = cpu("NothingChanged", 1000)
    scrolled1000 = cpu("Scrolled", 1000)
    line("filter typed @1000 (two keys) <= 2 x (nothing changed + scrolled) @1000", cpu("FilterTyped", 1000),
         2 * (nothing1000 + scrolled1000) if nothing1000 and scrolled1000 else None, " ms")
    width1000 = cpu("WidthChanged", 1000)
    line("filter cleared @1000 <= nothing changed + width changed @1000", cpu("FilterCleared", 1000),
         nothing1000 + width1000 if nothing1000 and width1000 else None, " ms")
    # Limits in the user-interface thread's time at 1,000 scenes. FilterTyped
    # types two keys there: a key is half of it.
    for case, goal, limit in (("FirstBuild", "first build", 25), ("NothingChanged", "nothing changed", 0.3),
                              ("SceneMoved", "a scene moved", 5), ("WidthChanged", "a width change", 5),
                              ("FilterCleared", "filter cleared", 3)):
        line(f"{goal} @1000 <= {limit:g} ms", cpu(case, 1000), limit, " ms")
    typed = cpu("FilterTyped", 1000)
    line("a key typed into the filter @1000 (FilterTyped / 2) <= 1.5 ms", typed / 2 if typed else None, 1.5, " ms")
    line("FilterTyped @1000 (both keys) <= 1.5 ms", typed, 1.5, " ms")
    first = cases.get("FirstBuild", {}).get(1000, {})
    for counter, what in (("heap_kib_per_100_tiles", "heap"), ("rss_kib_per_100_tiles", "resident memory")):
        line(f"{what} per 100 tiles, first build @1000 <= 300 KiB", first.get(counter), 300, " KiB")
    filtered = [b for case in ("FilterTyped", "FilterCleared") for b in cases.get(case, {}).values()
                if "tiles_remade" in b]
    kept = sum(1 for b in filtered if b["tiles_remade"] == 0)
    print(f"| filtering remakes no tile | as wanted in {kept} of {len(filtered)} runs | | "
          f"{'met' if filtered and kept == len(filtered) else 'missed'} |")
    # The tiles' pictures are drawn off screen: no display, and a picture for each tile in view.
    for counter, goal, wanted in (
            ("displays_created", "no display created (first build)", lambda b: 0),
            ("pictures_drawn", "pictures drawn = tiles in view (every case)", lambda b: b["tiles_in_view"])):
        runs = [b for case, r in cases.items() if case not in NOT_SCENES for b in r.values() if counter in b]
        equal = sum(1 for b in runs if b[counter] == wanted(b))
        verdict = "met" if runs and equal == len(runs) else "missed"
        print(f"| {goal} | as wanted in {equal} of {len(runs)} runs | | {verdict} |")
    draw = cases.get("DrawFrame", {})
    if 0 in draw and 1 in draw:
        line("draw p99 while rebinding <= 2 x median alone", draw[1]["frame_us_p99"],
             2 * draw[0]["frame_us_median"], " us")


def plot(cases, path):
    fig, ax = plt.subplots(figsize=(9, 6))
    markers = "os^vD<>px*"
    for index, (case, runs) in enumerate(cases.items()):
        if case in NOT_SCENES:
            continue
        points = [(arg, b["cpu_time"]) for arg, b in runs.items() if "error_message" not in b]
        if len(points) < 2:
            continue
        xs, ys = zip(*points)
        ax.plot(xs, ys, marker=markers[index % len(markers)], color=plt.cm.tab20(index), label=case)
    ax.set_xscale("log")
    ax.set_yscale("log")
    ax.set_xlabel("scenes")
    ax.set_ylabel("CPU time of the user-interface thread per event, ms")
    ax.set_title("Scene grid: cost of each host event or user action until the event loop is idle")
    ax.grid(True, which="both", alpha=0.3)
    ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(path, dpi=100)


def main():
    context, cases = load(sys.argv[1])
    table(context, cases)
    goals(cases)
    plot(cases, sys.argv[2])


if __name__ == "__main__":
    main()
