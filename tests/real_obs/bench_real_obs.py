#!/usr/bin/env python3
"""What the panel costs the real OBS Studio's graphics thread, beside the host's
own scene list, studio mode and Multiview, measured by the host itself.

Each state is a fresh start of the host with 12, 48 or 96 scenes (a colour and
a text source each) on a 1280 x 720 canvas at 30 fps, under the test's X server
with a window manager, or with --wayland as a client of the headless Wayland
compositor of the Wayland test. Before it measures, a run checks that the host
is in the state it names: the panel's pictures (the single preview's display,
or the tiles drawn off screen, as the preload library counts them) and, for a
single preview, the scene it shows in the panel's part of the screen. A state
where nobody sees the grid first sees it drawing, then hides it. Then the
host's stats (GetStats through its websocket plug-in) are read every two
seconds, the preload library's count of the tiles' drawings every quarter of a
second, and the process's CPU time is taken over the same span; the host quits
and its own profiler's summary is read from its log. Runs go round the states
in turn, so that a slow spell of the machine touches every state alike.

Writes results.json into --out; bench_report.py makes the table and the plot.
A run that lacks a figure its state gives fails the benchmark."""

import collections
import colorsys
import json
import os
import re
import signal
import statistics
import sys
import time
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from obs_session import (  # noqa: E402
    COLLECTION, ObsConfig, UncleanExit, abgr, host_arguments, prepare, private_runtime_folders)
from real_obs_test import ObsUnderTest, RealObsTest, wait_until  # noqa: E402
from wayland_test import WaylandTest  # noqa: E402


def scene_set(count):
    """`count` scenes, each of a saturated colour of its own, far enough apart to tell on screen."""
    scenes = []
    for i in range(count):
        r, g, b = colorsys.hsv_to_rgb(i / count, 0.8, 0.95 if i % 2 else 0.7)
        scenes.append(("Scene %02d" % (i + 1), (int(r * 255), int(g * 255), int(b * 255))))
    return scenes


# The test's X server; the main window takes all of it.
SCREEN = (1600, 1000)
# Where the dock's right edge is dragged to (the host stops it where its own
# preview and docks need the rest).
WIDE_DOCK = 1300

# Saved display modes, as the panel stores them with the collection.
FOLLOW_PROGRAM, FOLLOW_PREVIEW, FIXED_SCENE, ALL_SCENES = 0, 1, 2, 3
# The scene a fixed-scene run shows, and the preview scene of a studio-mode run.
FIXED_INDEX, PREVIEW_INDEX = 5, 3
# The host's Multiview with 25 scenes and no program or preview (its largest layout).
MULTIVIEW_25_SCENES = 9

# Colours no scene has (each scene's colour is 80 % saturated), for the changes whose delay is measured.
CHANGE_COLOURS = ((255, 0, 255), (0, 255, 255), (255, 255, 0))

# Room for 48 Small tiles, and for 60 or more of 96: the Sources dock below the Scenes dock closed, and the
# dock widened.
ROOM_FOR_MANY = ("close-sources", "widen")
# What hides the whole panel from the user.
HIDING = ("minimize", "close-dock")

# scenes: how many; live: the live-preview view on; mode: the saved mode;
# size: the user's tile size (None: never chosen); refresh: the thumbnail
# refresh, always written, as the default may change; actions: what is done
# once the host is up; pictures: the tiles the panel draws off screen at the
# end, as a number or a (least, most) range; shows: the scene the single
# preview shows ("program", FIXED_INDEX or PREVIEW_INDEX); baseline: the state
# of the host's own scene list in the same situation, for overheads;
# x11_only: the compositor has no minimize.
State = collections.namedtuple("State", "scenes live mode size refresh actions pictures shows baseline x11_only",
                               defaults=(12, False, ALL_SCENES, None, "EveryFrame", (), 0, None, "list", False))

STATES = collections.OrderedDict([
    ("list", State()),
    ("grid", State(live=True, pictures=(1, 4))),
    ("grid-wide", State(live=True, actions=("widen",), pictures=12, baseline="list-wide")),
    # After a grid state: under Wayland the splitter is first found beside the tiles, and the list's
    # runs then drag it where it was found, not by trying in the list.
    ("list-wide", State(actions=("widen",), baseline="list-wide")),
    ("grid-wide-every-second-frame", State(live=True, refresh="EverySecondFrame", actions=("widen",), pictures=12,
                                           baseline="list-wide")),
    ("grid-wide-10-per-second", State(live=True, refresh="TenPerSecond", actions=("widen",), pictures=12,
                                      baseline="list-wide")),
    ("follow-program", State(live=True, mode=FOLLOW_PROGRAM, shows="program")),
    ("studio-mode", State(actions=("studio",))),
    ("follow-preview", State(live=True, mode=FOLLOW_PREVIEW, actions=("studio",), shows=PREVIEW_INDEX,
                             baseline="studio-mode")),
    ("fixed-scene", State(live=True, mode=FIXED_SCENE, shows=FIXED_INDEX)),
    ("multiview", State(actions=("multiview",))),
    ("list-minimized", State(actions=("minimize",), baseline="list-minimized", x11_only=True)),
    ("grid-minimized", State(live=True, actions=("minimize",), baseline="list-minimized", x11_only=True)),
    ("list-dock-closed", State(actions=("close-dock",), baseline="list-dock-closed")),
    ("grid-dock-closed", State(live=True, actions=("close-dock",), baseline="list-dock-closed")),
    ("list-48", State(scenes=48, baseline="list-48")),
    ("list-48-wide", State(scenes=48, actions=ROOM_FOR_MANY, baseline="list-48-wide")),
    ("grid-48-wide", State(scenes=48, live=True, size="Small", actions=ROOM_FOR_MANY, pictures=48,
                           baseline="list-48-wide")),
    ("grid-48-wide-every-second-frame", State(scenes=48, live=True, size="Small", refresh="EverySecondFrame",
                                              actions=ROOM_FOR_MANY, pictures=48, baseline="list-48-wide")),
    ("grid-48-wide-10-per-second", State(scenes=48, live=True, size="Small", refresh="TenPerSecond",
                                         actions=ROOM_FOR_MANY, pictures=48, baseline="list-48-wide")),
    ("multiview-48", State(scenes=48, actions=("multiview",), baseline="list-48")),
    ("grid-wide-automatic", State(live=True, refresh="Automatic", actions=("widen",), pictures=12,
                                  baseline="list-wide")),
    ("grid-48-wide-automatic", State(scenes=48, live=True, size="Small", refresh="Automatic", actions=ROOM_FOR_MANY,
                                     pictures=48, baseline="list-48-wide")),
    ("list-96-wide", State(scenes=96, actions=ROOM_FOR_MANY, baseline="list-96-wide")),
    # Not all 96 fit on the screen: the tiles in view, partly or wholly.
    ("grid-96-wide-automatic", State(scenes=96, live=True, size="Small", refresh="Automatic", actions=ROOM_FOR_MANY,
                                     pictures=(60, 96), baseline="list-96-wide")),
])


def draws_tiles(state):
    """Whether the state's grid draws tiles while it is measured."""
    return STATES[state].pictures != 0


def hides_grid(state):
    """Whether the state's grid is hidden from the user once it has been seen drawing."""
    s = STATES[state]
    return s.live and s.mode == ALL_SCENES and any(a in HIDING for a in s.actions)


def required_figures(state):
    """Every figure a run of `state` gives; one it lacks fails the benchmark."""
    figures = list(FIGURES)
    if draws_tiles(state):
        figures += TILE_FIGURES
    if hides_grid(state):
        figures += HIDDEN_FIGURES
    return figures


class StateMissed(Exception):
    """The host is not in the state the run names: the run measures nothing."""


class Bench:
    """Measuring, the same under both display servers; the subclasses start
    the host and do what needs the screen."""

    def setup_bench(self, args):
        self.args = args
        self.results = []

    # The real-host tests' set-up steps check what they did; here a miss makes the run invalid.
    def check(self, ok, what, detail=""):
        if not ok:
            raise StateMissed("%s (%s)" % (what, detail))
        return True

    def states(self):
        wanted = [s for s in self.args.states if not (self.args.wayland and STATES[s].x11_only)]
        skipped = [s for s in self.args.states if s not in wanted]
        if skipped:
            print("note: not under Wayland: %s" % ", ".join(skipped), flush=True)
        return wanted

    def measure_all(self):
        for round_number in range(1, self.args.runs + 1):
            for state in self.states():
                self.measure_one(state, round_number)

    def write_state(self, state):
        """The host's configuration for a fresh start in `state`."""
        s = STATES[state]
        scenes = scene_set(s.scenes)
        self.colours = dict(scenes)
        user = {"Vantelo": {"ThumbnailRefresh": s.refresh}}
        if s.live:
            user["Vantelo"]["LivePreview"] = "true"
        if s.size:
            user["Vantelo"]["TileSize"] = s.size
        if "multiview" in s.actions and s.scenes > 12:
            user["BasicWindow"] = {"MultiviewLayout": MULTIVIEW_25_SCENES}
        self.config = ObsConfig(self.root, scenes, {name for name, _ in scenes})
        self.config.write(user)
        self.config.install_module(self.args.module, self.args.data)
        path = self.root.config("basic", "scenes", COLLECTION + ".json")
        with open(path) as f:
            collection = json.load(f)
        fixed = next(x["uuid"] for x in collection["sources"] if x["id"] == "scene" and x["name"] == scenes[FIXED_INDEX][0])
        # Where the host keeps each module's saved data: the collection's "modules".
        collection["modules"]["vantelo"] = {"schema": 2, "mode": s.mode, "fixed_scene_uuid": fixed}
        with open(path, "w") as f:
            json.dump(collection, f, indent=1)

    def set_up(self, host, state):
        """Does the state's actions; before one that hides the grid, waits
        until the grid draws, so that its 0 pictures afterwards are its
        hiding's. Returns the figures of the set-up."""
        figures = {}
        for action in STATES[state].actions:
            if action in HIDING and hides_grid(state):
                drawn = wait_until(lambda: host.process.offscreen_census(), timeout=20)
                self.check(drawn > 0, "the grid draws before it is hidden", "%d pictures" % drawn)
                figures["pictures_before_hiding"] = drawn
            if action == "studio":
                host.ws.call("SetStudioModeEnabled", studioModeEnabled=True)
                preview = scene_set(STATES[state].scenes)[PREVIEW_INDEX][0]
                host.ws.call("SetCurrentPreviewScene", sceneName=preview)
                self.check(wait_until(lambda: host.ws.preview() == preview, timeout=10), "studio mode is on",
                           "preview %s" % host.ws.preview())
            elif action == "multiview":
                host.ws.call("OpenVideoMixProjector", videoMixType="OBS_WEBSOCKET_VIDEO_MIX_TYPE_MULTIVIEW")
                self.wait_multiview()
            else:
                self.screen_action(host, state, action)
        return figures

    def census(self, host, state=None):
        """The panel's displays that render, and its pictures drawn off screen:
        at Automatic those drawn in the last seconds, as each frame draws only
        what its budget holds."""
        live, rendering = host.process.display_census()
        seen = state is not None and STATES[state].refresh == "Automatic"
        return rendering, host.process.offscreen_census(seen=seen)

    def in_state(self, host, state):
        """Whether the panel draws what the state names: no display or one, and
        as many tiles off screen as are in view; a single preview shows its scene."""
        s = STATES[state]
        rendering, pictures = self.census(host, state)
        if rendering != (1 if s.shows is not None else 0):
            return False
        low, high = s.pictures if isinstance(s.pictures, tuple) else (s.pictures, s.pictures)
        if not low <= pictures <= high:
            return False
        if s.shows is None:
            return True
        return self.panel_scene(host) == self.shown_scene(host, state)

    def shown_scene(self, host, state):
        """The scene the state's single preview should show."""
        s = STATES[state]
        return host.ws.program() if s.shows == "program" else scene_set(s.scenes)[s.shows][0]

    def panel_scene(self, host):
        """The scene of the largest picture in the panel's part of the screen,
        or None. The Scenes dock is left of the host's own pictures: the
        largest picture of the program scene and, in studio mode, of the
        preview scene. A panel that shows nothing leaves its part without a
        picture, whatever the host shows."""
        step = 3
        regions = self.desktop.shot().regions_of(self.colours.values(), step=step)
        area = lambda b: (b[2] - b[0]) * (b[3] - b[1])  # noqa: E731
        order, program, preview = host.ws.scenes()
        host_scenes = {name for name in (program, preview) if name}
        host_pictures = [max(regions[tuple(self.colours[name])], key=area, default=None) for name in host_scenes]
        if not host_pictures or None in host_pictures:
            return None
        edge = min(b[0] for b in host_pictures)
        found = [(area(b), name) for name, colour in self.colours.items() for b in regions[tuple(colour)]
                 if b[2] < edge and b[2] - b[0] + step >= 40 and b[3] - b[1] + step >= 12]
        return max(found)[1] if found else None

    def measure_one(self, state, round_number):
        """One run of a state. OBS Studio 32.2 itself sometimes ends at exit
        before it writes its profiler's summary (the real-OBS test's
        HOST_LEFTOVERS), and a set-up by input can miss; such a run is made
        again, up to three times. A state missed three times ends in the
        results without figures, and the benchmark fails; so does a run
        without another figure its state gives, and an unclean exit."""
        for attempt in range(3):
            try:
                result = self.measure_once(state, round_number, attempt)
            except StateMissed as e:
                # The set-up by input missed (a drag or a menu under load): nothing was measured.
                print("note: %s, round %d: %s; run again" % (state, round_number, e), flush=True)
                result = {"state": state, "round": round_number, "missed": str(e)}
                continue
            if "unclean_exit" in result or all(result.get(key) is not None for key in FIGURES):
                break
            print("note: %s, round %d: the host wrote no profiler summary at exit; run again" % (state, round_number),
                  flush=True)
        self.results.append(result)

    def measure_once(self, state, round_number, attempt):
        print("--- %s, round %d" % (state, round_number), flush=True)
        self.write_state(state)
        host = self.start("%s-%d-%d" % (state, round_number, attempt))
        unclean = None
        try:
            set_up = self.set_up(host, state)
            time.sleep(self.args.settle)
            if not wait_until(lambda: self.in_state(host, state), timeout=20):
                self.desktop.shot("%s-%d-missed" % (state, round_number))
                shown = ", the panel's part of the screen shows %s" % self.panel_scene(host) \
                    if STATES[state].shows is not None else ""
                raise StateMissed("%s: the panel draws %s (displays, pictures)%s"
                                  % (state, self.census(host, state), shown))
            self.desktop.shot("%s-%d" % (state, round_number))
            rendering, pictures = self.census(host, state)
            stats, cpu = self.sample(host, state)
            # After the span: the changes would be measured with it.
            if draws_tiles(state):
                stats.update(self.change_delays(host))
        finally:
            log, unclean = self.stop(host)
            # Beside the run's screenshot: the host's log, with its profiler's whole summary.
            with open(os.path.join(self.args.out, "%s-%d.log" % (state, round_number)), "w") as f:
                f.write(log)
        result = {"state": state, "baseline": STATES[state].baseline, "round": round_number,
                  "server": "wayland" if self.args.wayland else "x11", "panel_rendering": rendering,
                  "panel_pictures": pictures, **set_up, **stats, "cpu_percent": cpu, **profiler_figures(log)}
        if unclean:
            result["unclean_exit"] = unclean
        print("    " + json.dumps(result), flush=True)
        return result

    def sample(self, host, state):
        """GetStats every two seconds over the measuring span, and the CPU
        time of the host and of the display server over the same span: what
        the host's interface hands the server to show costs the machine too.
        Where the grid draws tiles, the preload library's figures of each
        whole second are read four times a second: the fewest drawings of one
        tile, the module's passes, and the most drawings a tile missed of the
        passes (0: every tile at every pass)."""
        pid = host.process.process.pid
        server = self.server_pid()
        first = host.ws.call("GetStats")
        cpu_start, wall_start = process_cpu_seconds(pid), time.monotonic()
        server_start = process_cpu_seconds(server)
        frame_times, seconds = [], []
        deadline = wall_start + self.args.seconds
        next_stats = wall_start + 2
        while time.monotonic() < deadline:
            time.sleep(0.25)
            if draws_tiles(state):
                seconds.append(drawings(host.process.census()))
            if time.monotonic() >= next_stats:
                frame_times.append(host.ws.call("GetStats")["averageFrameRenderTime"])
                next_stats += 2
        last = host.ws.call("GetStats")
        span = time.monotonic() - wall_start
        cpu = 100.0 * (process_cpu_seconds(pid) - cpu_start) / span
        frames = last["renderTotalFrames"] - first["renderTotalFrames"]
        skipped = last["renderSkippedFrames"] - first["renderSkippedFrames"]
        figures = {
            "stats_frame_ms": statistics.median(frame_times),
            "stats_skipped_percent": 100.0 * skipped / frames if frames else None,
            "server_cpu_percent": 100.0 * (process_cpu_seconds(server) - server_start) / span,
        }
        if draws_tiles(state):
            figures["frames_per_second"] = frames / span
            figures.update(drawing_figures(seconds))
        return figures, cpu

    def change_delays(self, host):
        """How long a change of the program scene takes to show in its tile and
        in the host's own preview: its colour source is given a colour no scene
        has, through the websocket, and screenshots are taken as fast as they
        come until the middle of both pictures shows it: those two pixels are
        read over and over, each on its own (a few ms under X11, tens under
        Wayland). The medians of three changes, in ms from the request's
        answer, each late by up to one read. None where it did not show in 2 s."""
        program = host.ws.program()
        # The host's preview is the largest picture of the program scene; the tile is the largest left of it.
        before = self.desktop.shot().regions(self.colours[program], step=3)
        area = lambda b: (b[2] - b[0]) * (b[3] - b[1])  # noqa: E731
        centre = lambda b: ((b[0] + b[2]) // 2, (b[1] + b[3]) // 2)  # noqa: E731
        preview = max(before, key=area)
        tiles = [b for b in before if b[2] < preview[0]]
        if not tiles:
            print("note: no tile of the program scene is in view", flush=True)
            return {"tile_change_ms": None, "host_preview_change_ms": None}
        names = ("tile", "preview")
        points = (centre(max(tiles, key=area)), centre(preview))
        delays = {"tile": [], "preview": []}
        for colour in CHANGE_COLOURS:
            host.ws.call("SetInputSettings", inputName=program + " colour", inputSettings={"color": abgr(colour)})
            start = time.monotonic()
            seen = {}
            while len(seen) < len(points) and time.monotonic() - start < 2:
                shown = self.desktop.pixels(points)
                now = time.monotonic()
                for where, pixel in zip(names, shown):
                    if max(abs(a - b) for a, b in zip(pixel, colour)) <= 12:
                        seen.setdefault(where, 1000.0 * (now - start))
            for where in names:
                delays[where].append(seen.get(where))

        def median(values):
            return statistics.median(values) if None not in values else None

        return {"tile_change_ms": median(delays["tile"]), "host_preview_change_ms": median(delays["preview"])}

    def stop(self, host):
        """Quits the host as SIGINT does (its own clean exit, which writes the
        profiler's summary); returns its log, and what was unclean about its
        exit or None."""
        host.ws.close()
        process = host.process
        os.kill(process.process.pid, signal.SIGINT)
        unclean = None
        try:
            if process.wait_exit(60) is None:
                process.kill()
                unclean = "the host did not quit within 60 s"
        except UncleanExit as e:
            unclean = str(e)
        if unclean:
            print("note: %s" % unclean, flush=True)
        return process.log_text(), unclean


class X11Bench(Bench, RealObsTest):
    """The host under the real-OBS test's X server, started and driven as that test does."""

    def __init__(self, args):
        RealObsTest.__init__(self, args)
        self.setup_bench(args)

    def run(self):
        with self.session(self.args.out):
            self.measure_all()
        return 0

    def start(self, name):
        return ObsUnderTest(self, name=name)

    def server_pid(self):
        return self.x.process.pid

    def wait_multiview(self):
        if not wait_until(lambda: any("Multiview" in w[1] for w in self.desktop.windows()), timeout=15):
            raise StateMissed("the Multiview projector did not open")

    def screen_action(self, host, state, action):
        d = self.desktop
        if action == "widen":
            self.widen()
        elif action == "minimize":
            d.xdotool("windowminimize", "--sync", d.main_window()[0])
        elif action in ("close-dock", "close-sources"):
            if not self.view_menu_position:
                self.locate_menus(host)
            self.toggle_dock("Scenes" if action == "close-dock" else "Sources")

    def widen(self):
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
            raise StateMissed("the dock was not widened")
        self.dock_right = d.host_preview()[0]


class WaylandBench(Bench, WaylandTest):
    """The host as a client of the Wayland test's compositor, on a screen of
    the X server's size; the dock is widened by the Wayland runs' own drag."""

    def __init__(self, args):
        args.artifacts = args.out
        WaylandTest.__init__(self, args)
        self.setup_bench(args)

    def run(self):
        return self.in_compositor(self.measure_all)

    def start(self, name):
        self.start_host(name)
        # Ready once its own preview shows the program scene.
        wait_until(lambda: self.host_picture_left() is not None, timeout=30)
        return types.SimpleNamespace(process=self.process, ws=self.ws)

    def server_pid(self):
        # chroot and env replace themselves with the compositor.
        return self.sway.process.pid

    def wait_multiview(self):
        if not wait_until(lambda: any("Multiview" in n for n in self.desktop.window_names()), timeout=15):
            raise StateMissed("the Multiview projector did not open")

    def screen_action(self, host, state, action):
        if action == "widen":
            # One drag as far as the host lets the dock go; the state's check tells whether it went.
            self.widen_dock(width=WIDE_DOCK, again=0)
        elif action in ("close-dock", "close-sources"):
            if not getattr(self, "docks_menu", None):
                # Menus are found by what a click changes on screen: first let the pictures come in.
                self.settled(lambda: self.desktop.shot().rgb)
                self.locate_menus()
            self.toggle_dock("Scenes" if action == "close-dock" else "Sources")


# The figures every run gives.
FIGURES = ("graphics_median_ms", "graphics_p99_ms", "within_budget_percent", "render_displays_median_ms",
           "stats_frame_ms", "stats_skipped_percent", "cpu_percent", "server_cpu_percent")
# Those of a run whose grid draws tiles: the panel's own work in the host's
# profiler, how often each tile was drawn, and how soon a change shows.
TILE_FIGURES = ("render_tiles_median_ms", "read_tiles_median_ms", "frames_per_second", "tile_redraws_per_second",
                "sheet_passes_per_second", "tile_passes_missed", "tile_change_ms", "host_preview_change_ms")
# Those of a run whose grid is hidden once seen drawing: the pictures it drew
# before, and its drawing then in the host's profiler.
HIDDEN_FIGURES = ("pictures_before_hiding", "render_tiles_median_ms")

DRAWINGS = re.compile(r"passes (\d+) fewest (\d+)")


def drawings(census):
    """(passes, fewest) of the census line's last whole second, or None."""
    m = DRAWINGS.search(census)
    return (int(m.group(1)), int(m.group(2))) if m else None


def drawing_figures(seconds):
    """The worst of the span's seconds, from drawings() read over it: the
    fewest drawings of one tile in a second, the fewest passes, and the most
    drawings a tile missed of its second's passes; and the readings. None
    where the census gave none."""
    read = [d for d in seconds if d is not None]
    if not read or len(read) < len(seconds):
        return {"tile_redraws_per_second": None, "sheet_passes_per_second": None, "tile_passes_missed": None}
    return {
        "tile_redraws_per_second": min(fewest for passes, fewest in read),
        "sheet_passes_per_second": min(passes for passes, fewest in read),
        "tile_passes_missed": max(passes - fewest for passes, fewest in read),
        # Each reading as read, for a closer look: (passes, fewest).
        "drawings_read": read,
    }


def process_cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


PROFILER_LINE = re.compile(
    # The host writes a no-break space before each "ms".
    r"(?P<name>obs_graphics_thread|render_displays|vantelo_render_tiles|vantelo_read_tiles)(?:\([^)]*\))?: "
    r"min=(?P<min>[\d.]+)\s*ms, "
    r"median=(?P<median>[\d.]+)\s*ms, max=(?P<max>[\d.]+)\s*ms, 99th percentile=(?P<p99>[\d.]+)\s*ms"
    r"(?:, (?P<below>[\d.]+)% below)?"
)


def profiler_figures(log):
    """The host's profiler summary at exit: the graphics thread's median, 99th
    percentile and share of frames within its budget, and the medians of
    render_displays and of the panel's own work: its drawing of the tiles, and
    its staging and reading back."""
    figures = {}
    for m in PROFILER_LINE.finditer(log):
        if m.group("name") == "obs_graphics_thread" and "graphics_median_ms" not in figures:
            figures["graphics_median_ms"] = float(m.group("median"))
            figures["graphics_p99_ms"] = float(m.group("p99"))
            if m.group("below"):
                figures["within_budget_percent"] = float(m.group("below"))
        elif m.group("name") == "render_displays" and "render_displays_median_ms" not in figures:
            figures["render_displays_median_ms"] = float(m.group("median"))
        elif m.group("name") == "vantelo_render_tiles" and "render_tiles_median_ms" not in figures:
            figures["render_tiles_median_ms"] = float(m.group("median"))
        elif m.group("name") == "vantelo_read_tiles" and "read_tiles_median_ms" not in figures:
            figures["read_tiles_median_ms"] = float(m.group("median"))
    return figures


def main():
    parser = host_arguments(__doc__)
    parser.add_argument("--out", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=20.0, help="the measuring span of each run")
    parser.add_argument("--settle", type=float, default=5.0, help="the wait before measuring")
    parser.add_argument("--states", default=",".join(STATES))
    parser.add_argument("--wayland", action="store_true", help="the host as a Wayland client, not under X11")
    args = parser.parse_args()
    args.states = args.states.split(",")
    unknown = [s for s in args.states if s not in STATES]
    if unknown:
        parser.error("unknown states: %s" % ", ".join(unknown))
    args.artifacts = args.out
    os.makedirs(args.out, exist_ok=True)
    ready = prepare(args)
    if ready is not None:
        return ready
    # Other real-host runs may go on at the same time in the same root.
    private_runtime_folders(args.root)
    bench = (WaylandBench if args.wayland else X11Bench)(args)
    status = bench.run()
    if status == 77:
        return status
    with open(os.path.join(args.out, "results.json"), "w") as f:
        json.dump(bench.results, f, indent=1)
    print("real-OBS bench: results in %s" % os.path.join(args.out, "results.json"))
    # Every run must have given every figure of its state: a host whose log
    # format or stats changed, or a tile that never showed a change, would
    # otherwise leave a goal out of the report.
    failed = 0
    for r in bench.results:
        missing = [key for key in required_figures(r["state"]) if r.get(key) is None]
        for what, fault in (("missed", r.get("missed")), ("missing figures", ", ".join(missing)),
                            ("unclean exit", r.get("unclean_exit"))):
            if fault:
                print("real-OBS bench: %s, round %d: %s: %s" % (r["state"], r["round"], what, fault))
                failed += 1
    return 1 if failed or len(bench.results) != args.runs * len(bench.states()) else 0


if __name__ == "__main__":
    sys.exit(main())
