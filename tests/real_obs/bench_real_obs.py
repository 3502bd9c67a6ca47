#!/usr/bin/env python3
"""What the panel costs the real OBS Studio's graphics thread, beside the host's
own scene list and its own Multiview, measured by the host itself.

Each state is a fresh start of the host with twelve scenes (a colour and a text
source each) on a 1280 x 720 canvas at 30 fps, under the test's X server with
a window manager. After the state is set up and has settled, the host's stats
(GetStats through its websocket plug-in) are read every two seconds and the
process's CPU time is taken over the same span; the host then quits and its
own profiler's summary is read from its log. Runs go round the states in turn,
so that a slow spell of the machine touches every state alike; the table gives
the median of the runs of each state.

Writes results.json, results.md (the table) and frame-cost.png (the plot) into
--out."""

import json
import os
import re
import signal
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from obs_session import COLLECTION, ObsConfig, host_arguments, prepare  # noqa: E402
from real_obs_test import ObsUnderTest, RealObsTest, wait_until  # noqa: E402

SCENE_COLOURS = [
    (32, 96, 224), (224, 128, 32), (144, 48, 192), (32, 160, 160), (208, 192, 32), (200, 40, 80),
    (40, 200, 80), (120, 120, 240), (240, 120, 120), (90, 60, 30), (30, 90, 60), (60, 30, 90),
]
SCENES = [("Scene %02d" % (i + 1), c) for i, c in enumerate(SCENE_COLOURS)]

# The test's X server; the main window takes all of it.
SCREEN = (1600, 1000)
# Where the dock's right edge is dragged to (the host stops it where its own
# preview and docks need the rest).
WIDE_DOCK = 1300

# Saved display modes, as the panel stores them with the collection.
FOLLOW_PROGRAM, FOLLOW_PREVIEW, FIXED_SCENE, ALL_SCENES = 0, 1, 2, 3

# state: (live-preview view on, saved mode, what is done once the host is up)
STATES = {
    "list": (False, ALL_SCENES, None),
    "list-wide": (False, ALL_SCENES, "widen"),
    "grid": (True, ALL_SCENES, None),
    "grid-wide": (True, ALL_SCENES, "widen"),
    "follow-program": (True, FOLLOW_PROGRAM, None),
    "follow-preview": (True, FOLLOW_PREVIEW, None),
    "fixed-scene": (True, FIXED_SCENE, None),
    "multiview": (False, ALL_SCENES, "multiview"),
    "list-minimized": (False, ALL_SCENES, "minimize"),
    "grid-minimized": (True, ALL_SCENES, "minimize"),
    "list-dock-closed": (False, ALL_SCENES, "close-dock"),
    "grid-dock-closed": (True, ALL_SCENES, "close-dock"),
}


class Bench(RealObsTest):
    """The real-OBS test's way of starting and driving the host, used for
    measuring instead of checking."""

    def __init__(self, args):
        super().__init__(args)
        self.results = []

    def check(self, ok, what, detail=""):
        # Set-up steps borrowed from the test check what they did; here a
        # miss makes the state's run invalid.
        if not ok:
            raise RuntimeError("%s (%s)" % (what, detail))
        return True

    def write_state(self, state):
        live, mode, _ = STATES[state]
        self.config.write()
        path = self.root.config("basic", "scenes", COLLECTION + ".json")
        with open(path) as f:
            collection = json.load(f)
        fixed = next(s["uuid"] for s in collection["sources"] if s["id"] == "scene" and s["name"] == SCENES[5][0])
        collection["vantelo"] = {"schema": 2, "mode": mode, "fixed_scene_uuid": fixed}
        with open(path, "w") as f:
            json.dump(collection, f, indent=1)
        if live:
            with open(self.root.config("user.ini"), "a") as f:
                f.write("\n[Vantelo]\nLivePreview=true\n")

    def set_up(self, obs, state):
        action = STATES[state][2]
        d = self.desktop
        if action == "widen":
            self.widen(obs, STATES[state][0])
        elif action == "multiview":
            obs.ws.call("OpenVideoMixProjector", videoMixType="OBS_WEBSOCKET_VIDEO_MIX_TYPE_MULTIVIEW")
            if not wait_until(lambda: any('Multiview' in w[1] for w in d.windows()), timeout=15):
                raise RuntimeError("the Multiview projector did not open")
        elif action == "minimize":
            main = d.main_window()
            d.xdotool("windowminimize", "--sync", main[0])
        elif action == "close-dock":
            self.toggle_scenes_dock()

    def widen(self, obs, live):
        """Drags the splitter between the Scenes dock and the host's preview
        as far right as the host lets it go, as a user does; with the list
        shown, to the same place."""
        d = self.desktop
        # The whole screen first, so that the widened dock shows every tile.
        narrow = d.host_preview()
        d.xdotool("windowsize", "--sync", d.main_window()[0], *SCREEN)
        wait_until(lambda: d.host_preview()[2] > narrow[2])
        x = d.host_preview()[0]
        self.dock_right = None
        # A drag that starts while the host still lays its window out misses the splitter.
        for attempt in range(3):
            self.drag_dock_edge(WIDE_DOCK)
            if wait_until(lambda: d.host_preview()[0] > x + 300, timeout=4):
                break
        else:
            d.shot("widen-failed")
            raise RuntimeError("the dock was not widened")
        self.dock_right = d.host_preview()[0]

    def measure_one(self, state, round_number):
        """One run of a state. OBS Studio 32.2 itself sometimes ends at exit
        before it writes its profiler's summary (the real-OBS test's
        HOST_LEFTOVERS); such a run is made again, up to three times."""
        for attempt in range(3):
            result = self.measure_once(state, round_number, attempt)
            if all(result.get(key) is not None for key in FIGURES):
                break
            print("note: %s, round %d: the host wrote no profiler summary at exit; run again" % (state, round_number),
                  flush=True)
        self.results.append(result)

    def measure_once(self, state, round_number, attempt):
        print("--- %s, round %d" % (state, round_number), flush=True)
        self.write_state(state)
        obs = ObsUnderTest(self, name="%s-%d-%d" % (state, round_number, attempt))
        try:
            if not self.view_menu_position and STATES[state][2] == "close-dock":
                self.locate_menus(obs)
            self.set_up(obs, state)
            time.sleep(self.args.settle)
            live, rendering = obs.process.display_census()
            pictures = obs.process.offscreen_census()
            stats, cpu = self.sample(obs)
        finally:
            log = self.stop(obs)
        profile = profiler_figures(log)
        result = {"state": state, "round": round_number, "panel_displays": live, "panel_rendering": rendering,
                  "panel_pictures": pictures,
                  **stats, "cpu_percent": cpu, **profile}
        print("    " + json.dumps(result), flush=True)
        return result

    def sample(self, obs):
        """GetStats every two seconds over the measuring span, and the
        process's CPU time over the same span."""
        pid = obs.process.process.pid
        first = obs.ws.call("GetStats")
        cpu_start, wall_start = process_cpu_seconds(pid), time.monotonic()
        frame_times = []
        deadline = wall_start + self.args.seconds
        while time.monotonic() < deadline:
            time.sleep(2)
            frame_times.append(obs.ws.call("GetStats")["averageFrameRenderTime"])
        last = obs.ws.call("GetStats")
        cpu = 100.0 * (process_cpu_seconds(pid) - cpu_start) / (time.monotonic() - wall_start)
        frames = last["renderTotalFrames"] - first["renderTotalFrames"]
        skipped = last["renderSkippedFrames"] - first["renderSkippedFrames"]
        return {
            "stats_frame_ms": statistics.median(frame_times),
            "stats_skipped_percent": 100.0 * skipped / frames if frames else None,
        }, cpu

    def stop(self, obs):
        """Quits the host as SIGINT does (its own clean exit, which writes the
        profiler's summary) and returns its log."""
        obs.ws.close()
        process = obs.process
        os.kill(process.process.pid, signal.SIGINT)
        if process.wait_exit(60) is None:
            process.kill()
        return process.log_text()

    def run(self):
        a = self.args
        with self.session(a.out):
            self.config = ObsConfig(self.root, SCENES, {name for name, _ in SCENES})
            self.config.install_module(a.module, a.data)
            for round_number in range(1, a.runs + 1):
                for state in a.states:
                    self.measure_one(state, round_number)


# The figures every run gives.
FIGURES = ("graphics_median_ms", "graphics_p99_ms", "within_budget_percent", "render_displays_median_ms",
           "stats_frame_ms", "stats_skipped_percent", "cpu_percent")


def process_cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


PROFILER_LINE = re.compile(
    # The host writes a no-break space before each "ms".
    r"(?P<name>obs_graphics_thread|render_displays)(?:\([^)]*\))?: min=(?P<min>[\d.]+)\s*ms, "
    r"median=(?P<median>[\d.]+)\s*ms, max=(?P<max>[\d.]+)\s*ms, 99th percentile=(?P<p99>[\d.]+)\s*ms"
    r"(?:, (?P<below>[\d.]+)% below)?"
)


def profiler_figures(log):
    """The host's profiler summary at exit: the graphics thread's median, 99th
    percentile and share of frames within its budget, and render_displays'
    median."""
    figures = {}
    for m in PROFILER_LINE.finditer(log):
        if m.group("name") == "obs_graphics_thread" and "graphics_median_ms" not in figures:
            figures["graphics_median_ms"] = float(m.group("median"))
            figures["graphics_p99_ms"] = float(m.group("p99"))
            if m.group("below"):
                figures["within_budget_percent"] = float(m.group("below"))
        elif m.group("name") == "render_displays" and "render_displays_median_ms" not in figures:
            figures["render_displays_median_ms"] = float(m.group("median"))
    return figures


def main():
    parser = host_arguments(__doc__)
    parser.add_argument("--out", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=20.0, help="the measuring span of each run")
    parser.add_argument("--settle", type=float, default=5.0, help="the wait before measuring")
    parser.add_argument("--states", default=",".join(STATES))
    args = parser.parse_args()
    args.states = args.states.split(",")
    args.artifacts = args.out
    os.makedirs(args.out, exist_ok=True)
    ready = prepare(args)
    if ready is not None:
        return ready
    bench = Bench(args)
    bench.run()
    with open(os.path.join(args.out, "results.json"), "w") as f:
        json.dump(bench.results, f, indent=1)
    print("real-OBS bench: results in %s" % os.path.join(args.out, "results.json"))
    # Every run must have given every figure: a host whose log format or stats
    # changed would otherwise leave an empty table.
    incomplete = [r for r in bench.results if any(r.get(key) is None for key in FIGURES)]
    for r in incomplete:
        print("real-OBS bench: incomplete figures for %s, round %d: %s" % (r["state"], r["round"], r))
    return 1 if incomplete or len(bench.results) != args.runs * len(args.states) else 0


if __name__ == "__main__":
    sys.exit(main())
