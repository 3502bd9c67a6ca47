#!/usr/bin/env python3
"""A seeded random run of the real vantelo.so in the real OBS Studio, under X11
or as a Wayland client: through the host's websocket plug-in, scenes are added,
removed and renamed, program and preview switched, studio mode toggled, scene
collections switched and created, while the panel's mode, fixed scene, tile
size, thumbnail refresh and filter are changed by input as a user changes them.
After every step the panel must match the host: one tile per scene in the
host's order (only the scenes the filter matches while it is open) with the
marks on the right tiles, at the tile size last chosen, or the single preview
on the right scene, and no more of the panel's displays rendering than it
shows. At the end the host must exit cleanly, the mode and fixed scene saved as
last chosen, and nothing be left behind.

With --host-only the module is installed but its view is never turned on, and
only the host's own steps are taken: the same run of the host's list alone, to
compare the host's memory with. Through every run the host's resident memory
is sampled into memory.csv in the artefacts folder.

Scene order cannot be changed through the websocket plug-in, so the run does
not reorder scenes; order changes come from additions and removals.

The host has faults of its own that end it, or stop it answering, during such
a run (see HOST_FAULTS); they are counted and reported, not held against the
panel, and with --restart the run goes on with the host started again.

Exit status as real_obs_test.py's: 0, 1, or 77 with "SKIP real OBS: ..."."""

import collections
import configparser
import glob
import json
import os
import random
import signal
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from obs_session import (COLLECTION, ObsConfig, host_arguments, prepare, private_runtime_folders,  # noqa: E402
                         run_reporting)
from real_obs_test import (MODE_ALL, MODE_FIXED, MODE_PREVIEW, MODE_PROGRAM, SAVED_MODE, SCENES,  # noqa: E402
                           ObsUnderTest, Panel, RealObsTest, leftovers, near, sample, wait_until)
from scene_checks import panel_entry_keys  # noqa: E402
from wayland_session import CONTROL  # noqa: E402
from wayland_test import WaylandTest  # noqa: E402

# Colours far enough apart to be told from each other on screen.
PALETTE = [
    (200, 40, 40), (40, 200, 40), (40, 40, 200), (200, 200, 40), (200, 40, 200), (40, 200, 200),
    (240, 140, 20), (120, 60, 20), (140, 140, 140), (20, 100, 60), (100, 20, 120), (230, 230, 230),
]
# What a preview without a scene shows: its background.
NO_SCENE = (24, 24, 24)
MAX_SCENES = 6  # all in view at once in the widened dock
MAX_COLLECTIONS = 3
WEIGHTS = {
    "add": 6, "remove": 5, "rename": 4, "reorder": 4, "program": 6, "preview": 4, "studio": 3,
    "switch collection": 2, "create collection": 1, "mode": 5, "fixed scene": 2,
    "tile size": 3, "refresh": 2, "filter": 3,
}
# The steps of the host's own, without the panel (--host-only).
HOST_STEPS = {"add", "remove", "rename", "reorder", "program", "preview", "studio", "switch collection",
              "create collection"}
TILE_SIZES = ["Small", "Medium", "Large"]
# The thumbnail refresh menu's entries as stored, by the Up presses that reach
# them from its first entry (Up from the first goes round to the last). A menu
# whose first entry is Automatic reaches it with four; without it four come
# round to Ten per Second again.
REFRESH_BY_UPS = {1: "TenPerSecond", 2: "EverySecondFrame", 3: "EveryFrame"}
# Words for new scenes' names, so that a few letters typed into the filter
# match some of the scenes, not all.
NAME_WORDS = ["Fox", "Kilo", "Lima", "Echo", "Golf", "Hotel", "India", "Mike", "Oscar", "Romeo", "Sierra", "Tango",
              "Victor", "Zulu"]
BTN_RIGHT = 0x111  # the right mouse button's code under Wayland
MEMORY_EVERY = 10  # seconds between two samples of the host's resident memory
# The host's own faults, by what it prints: each ends it or leaves it waiting
# on a dialog, with or without the module (RELIABILITY.md).
HOST_FAULTS = {
    # Its scene-data cleanup at a collection change still finds sources in use
    # (the host alone does this too); it then stops at its "Source Cleanup
    # Error" dialog and exits.
    "Not all sources were cleared when clearing scene data": "its scene-data cleanup left sources",
    # An exception in the websocket plug-in's request thread.
    "Qt Concurrent has caught an exception thrown from a worker thread": "its websocket plug-in threw",
}


class HostEnded(Exception):
    """The host printed a fault of its own while the run waited on it."""


def resident_kib(pid):
    """VmRSS of process `pid` in KiB, or None once it has ended."""
    try:
        with open("/proc/%d/status" % pid) as f:
            return next((int(l.split()[1]) for l in f if l.startswith("VmRSS:")), None)
    except (FileNotFoundError, ProcessLookupError):
        return None


class MemorySampler:
    """The host's resident memory every MEMORY_EVERY seconds, from its start
    to its exit, into a CSV file: seconds since the run began, which start of
    the host, steps done, VmRSS in KiB. The host is the process that the
    chroot started: chroot, env and sh each exec the next, so it keeps the pid."""

    def __init__(self, path, run):
        self.path = path
        self.run = run
        self.began = time.monotonic()
        self.stop = threading.Event()
        self.thread = None

    def start(self):
        with open(self.path, "w") as f:
            f.write("seconds,start,step,vmrss_kib\n")
        self.thread = threading.Thread(target=self.sample_until_stopped, daemon=True)
        self.thread.start()

    def sample_until_stopped(self):
        while not self.stop.wait(MEMORY_EVERY):
            self.sample()

    def sample(self):
        run = self.run
        process = getattr(run, "process", None)
        kib = resident_kib(process.process.pid) if process else None
        if kib is None:
            return
        with open(self.path, "a") as f:
            f.write("%.0f,%d,%d,%d\n" % (time.monotonic() - self.began, run.host_starts, run.steps, kib))

    def finish(self):
        self.stop.set()
        if self.thread:
            self.thread.join()


# The root's runtime folders of the compositor and the host: a run of its own
# on each, so that runs at the same time (another of this or any other test's)
# neither find nor remove each other's sockets.
def saved_collection(root, name):
    """The host's saved file of the scene collection called `name`, or None."""
    for path in glob.glob(root.config("basic", "scenes", "*.json")):
        with open(path) as f:
            saved = json.load(f)
        if saved.get("name") == name:
            return saved
    return None


def colour_of(settings):
    """The (r, g, b) of a colour source's settings (ABGR in one integer)."""
    value = settings.get("color")
    return None if value is None else (value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF)


class Model:
    """What the panel should show, as the run believes the host to be."""

    def __init__(self):
        self.colours = {}  # (collection, scene) -> colour
        self.mode = {COLLECTION: MODE_ALL}  # collection -> panel mode
        self.fixed = {}  # collection -> fixed scene name
        self.collections = [COLLECTION]
        self.collection = COLLECTION
        # Per-user preferences: kept across collections and starts.
        self.tile_size = "Medium"
        self.refresh = None  # the module's default until one is chosen
        self.filter = None  # the filter's text while it is open; never saved
        for name, colour in SCENES:
            self.colours[(COLLECTION, name)] = colour


class RandomRun:
    """The run, whatever the display server. A subclass starts the host and
    reads and drives the panel: start_host(), shot(), pictures(),
    user_choose_mode(), user_choose_fixed_scene(), quit_host()."""

    # Whether the single preview may keep its display, switched off, while it is hidden.
    keeps_hidden_display = True

    def __init__(self, args):
        self.random = random.Random(args.seed)
        self.model = Model()
        self.done = collections.Counter()
        self.steps = 0
        self.faults = 0
        self.host_ends = collections.Counter()
        self.next_name = 1
        self.arrows = None  # the Scenes dock's move-up and move-down buttons
        self.host_only = args.host_only
        self.host_starts = 0
        self.last_kind = None  # the kind of the step done last
        self.tile_widths = {}  # tile size -> width of a tile's picture on screen, since the host's last start
        self.fourth_refresh = None  # what four Up presses reach in the refresh menu, once seen
        self.memory = MemorySampler(os.path.join(args.artifacts, "memory.csv"), self)

    # --- the host through its websocket ---------------------------------------

    def scenes(self):
        return self.ws.scene_order()

    def studio(self):
        return self.ws.call("GetStudioModeEnabled")["studioModeEnabled"]

    def scene_colours(self):
        """The colours of the current collection's scenes that have one, by name."""
        m = self.model
        return {s: c for (coll, s), c in m.colours.items() if c and coll == m.collection}

    def colour(self, scene):
        """The colour the run gave `scene`, or the one its colour source has in
        the host (after a restart the host's saved state is what counts)."""
        m = self.model
        key = (m.collection, scene)
        if key not in m.colours:
            try:
                items = self.ws.call("GetSceneItemList", sceneName=scene)["sceneItems"]
            except RuntimeError:
                return None  # removed, though the host's list still names it until its next turn
            m.colours[key] = None
            for item in items:
                if item.get("inputKind") == "color_source_v3":
                    settings = self.ws.call("GetInputSettings", inputName=item["sourceName"])["inputSettings"]
                    m.colours[key] = colour_of(settings)
        return m.colours[key]

    def fresh_colour(self):
        """A colour far from every other scene's in this collection."""
        taken = [self.colour(s) for s in self.scenes()]
        free = [c for c in PALETTE if not any(near(c, t, 60) for t in taken if t)]
        return self.random.choice(free or PALETTE)

    def add_colour(self, scene, colour):
        r, g, b = colour
        self.ws.call("CreateInput", sceneName=scene, inputName="%s colour %d" % (scene, self.next_name),
                  inputKind="color_source_v3",
                  inputSettings={"color": 0xFF000000 | (b << 16) | (g << 8) | r, "width": 1280, "height": 720})
        self.next_name += 1
        self.model.colours[(self.model.collection, scene)] = colour

    def new_name(self):
        self.next_name += 1
        return "%s %d" % (self.random.choice(NAME_WORDS), self.next_name)

    def host_fault(self):
        """What the host printed of a fault of its own (HOST_FAULTS), or None."""
        console = self.process.console()
        return next((what for line, what in HOST_FAULTS.items() if line in console), None)

    # --- the operations ---------------------------------------------------------

    def can(self, kind):
        m = self.model
        if self.host_only and kind not in HOST_STEPS:
            return False
        count = len(self.scenes())
        grid = m.mode.get(m.collection, MODE_ALL) == MODE_ALL
        if kind in ("tile size", "refresh") and grid:
            # The panel's menu and the wheel need a tile to point at: the filter may match none.
            grid = bool(self.expected()[1])
        return {
            "add": count < MAX_SCENES,
            "remove": count > 2,
            "preview": self.studio(),
            "switch collection": len(m.collections) > 1,
            "create collection": len(m.collections) < MAX_COLLECTIONS,
            "fixed scene": m.mode.get(m.collection) == MODE_FIXED,
            "reorder": bool(self.arrows),
            "tile size": grid,
            "refresh": grid,
            "filter": grid,
        }.get(kind, True)

    def step(self):
        kinds = [k for k in WEIGHTS if self.can(k)]
        kind = self.random.choices(kinds, [WEIGHTS[k] for k in kinds])[0]
        detail = getattr(self, "op_" + kind.replace(" ", "_"))()
        self.done[kind] += 1
        self.last_kind = kind
        self.steps += 1
        print("step %d: %s %s" % (self.steps, kind, detail or ""), flush=True)
        self.check_panel("step %d (%s)" % (self.steps, kind))

    def op_add(self):
        name = self.new_name()
        self.ws.call("CreateScene", sceneName=name)
        self.add_colour(name, self.fresh_colour())
        return name

    def op_remove(self):
        m = self.model
        keep = m.fixed.get(m.collection) if m.mode.get(m.collection) == MODE_FIXED else None
        name = self.random.choice([s for s in self.scenes() if s != keep])
        self.ws.call("RemoveScene", sceneName=name)
        m.colours.pop((m.collection, name), None)
        # The host's list follows a removal at its next turn.
        wait_until(lambda: name not in self.scenes(), timeout=5)
        return name

    def op_rename(self):
        m = self.model
        old = self.random.choice(self.scenes())
        new = self.new_name()
        colour = self.colour(old)
        self.ws.call("SetSceneName", sceneName=old, newSceneName=new)
        wait_until(lambda: new in self.scenes(), timeout=5)
        m.colours[(m.collection, new)] = colour
        m.colours.pop((m.collection, old), None)
        if m.fixed.get(m.collection) == old:
            m.fixed[m.collection] = new
        return "%s -> %s" % (old, new)

    def op_reorder(self):
        """The host's current scene a place up or down, with the arrows under
        the Scenes dock, as a user orders scenes: the websocket plug-in cannot."""
        before = self.scenes()
        up = self.random.random() < 0.5
        self.click(*self.arrows[0 if up else 1])
        wait_until(lambda: self.scenes() != before, timeout=3)
        after = self.scenes()
        moved = [s for i, s in enumerate(after) if i < len(before) and before[i] != s]
        return "%s %s" % ("up" if up else "down", moved[0 if up else -1] if moved else "(at the end already)")

    def locate_arrows(self):
        """The move-up and move-down buttons of the Scenes dock's toolbar, read
        from the screen: the first row, from the top, of five icons at even
        steps at the left of the window (add, remove, filters, up, down). The
        find is kept only when a click on "up" moves the current scene up."""
        picture = self.shot()
        for y in range(200, picture.height * 3 // 4, 2):
            xs = [x for x in range(0, 220) if sum(picture.pixel(x, y)) > 450]
            blobs = []
            for x in xs:
                if blobs and x - blobs[-1][1] <= 8:
                    blobs[-1][1] = x
                else:
                    blobs.append([x, x])
            centres = [(a + b) // 2 for a, b in blobs]
            steps = [b - a for a, b in zip(centres, centres[1:])]
            if len(centres) == 5 and all(20 <= d <= 45 for d in steps):
                return self.try_arrows(((centres[3], y), (centres[4], y)))
        print("note: the Scenes dock's arrows were not found; no reordering in this run", flush=True)

    def try_arrows(self, arrows):
        order = self.scenes()
        self.ws.call("SetStudioModeEnabled", studioModeEnabled=False)
        self.ws.call("SetCurrentProgramScene", sceneName=order[1])
        time.sleep(1)
        self.click(*arrows[0])
        if wait_until(lambda: self.scenes()[:2] == [order[1], order[0]], timeout=3):
            self.arrows = arrows
            return
        print("note: the Scenes dock's arrows were not confirmed (order %s); no reordering in this run"
              % self.scenes(), flush=True)

    def op_program(self):
        name = self.random.choice(self.scenes())
        self.ws.call("SetCurrentProgramScene", sceneName=name)
        self.wait_transition()
        return name

    def wait_transition(self):
        """Until the host's transition has ended (its cursor is 1.0 when none
        runs): a second program switch within a transition leaves the host's
        own program on the first scene, the host's fault (RELIABILITY.md)."""
        def ended():
            try:
                return self.ws.call("GetCurrentSceneTransitionCursor").get("transitionCursor", 1.0) >= 1.0
            except RuntimeError:  # no transition to ask about
                return True
        wait_until(ended, timeout=10)

    def op_preview(self):
        name = self.random.choice(self.scenes())
        self.ws.call("SetCurrentPreviewScene", sceneName=name)
        return name

    def op_studio(self):
        on = not self.studio()
        self.ws.call("SetStudioModeEnabled", studioModeEnabled=on)
        return "on" if on else "off"

    def current_collection(self):
        return self.ws.call("GetSceneCollectionList")["currentSceneCollectionName"]

    def wait_collection(self, name):
        def switched():
            if self.host_fault():
                raise HostEnded("during the switch to %s" % name)
            try:
                return self.current_collection() == name and self.scenes()
            except RuntimeError:
                return False

        if not wait_until(switched, timeout=30):
            raise RuntimeError("the host did not switch to the scene collection %s" % name)
        self.model.collection = name
        self.model.filter = None  # another collection closes the filter

    def op_switch_collection(self):
        m = self.model
        name = self.random.choice([c for c in m.collections if c != m.collection])
        self.ws.call("SetCurrentSceneCollection", sceneCollectionName=name)
        self.wait_collection(name)
        self.fill_fixed_scene()
        return name

    def op_create_collection(self):
        m = self.model
        name = "Random %d" % (len(m.collections) + 1)
        self.ws.call("CreateSceneCollection", sceneCollectionName=name)
        self.wait_collection(name)
        m.collections.append(name)
        m.mode[name] = MODE_ALL
        # The new collection's one scene gets a colour of its own.
        for scene in self.scenes():
            self.add_colour(scene, self.fresh_colour())
        return name

    def op_mode(self):
        m = self.model
        mode = self.random.choice([x for x in (MODE_ALL, MODE_PROGRAM, MODE_PREVIEW, MODE_FIXED)
                                   if x != m.mode.get(m.collection)])
        self.user_choose_mode(mode)
        m.mode[m.collection] = mode
        m.filter = None  # another display mode closes the filter
        self.fill_fixed_scene()
        return ["all scenes", "program", "preview", "fixed"][mode]

    def fill_fixed_scene(self):
        """In any single-preview mode the panel takes the host's first scene as
        the fixed scene while it has none, and keeps it when that scene is
        later removed (then shown missing)."""
        m = self.model
        if m.mode.get(m.collection, MODE_ALL) != MODE_ALL and m.collection not in m.fixed:
            m.fixed[m.collection] = self.scenes()[0]

    def op_fixed_scene(self):
        order = self.scenes()
        index = self.random.randrange(len(order))
        self.user_choose_fixed_scene(index)
        self.model.fixed[self.model.collection] = order[index]
        return order[index]

    def op_tile_size(self):
        """Another tile size, from the panel's menu or with Ctrl + wheel over
        the grid (one step away from the user is larger)."""
        m = self.model
        at = TILE_SIZES.index(m.tile_size)
        if self.random.random() < 0.5:
            size = self.random.choice([s for s in TILE_SIZES if s != m.tile_size])
            how = "from the menu"
            # The tile's menu ends with the panel's entries; the tile size's submenu opens on Small.
            self.user_choose_in_menu(panel_entry_keys("tile_size") + ["Right"] + ["Down"] * TILE_SIZES.index(size))
        else:
            larger = at == 0 or (at == 1 and self.random.random() < 0.5)
            size = TILE_SIZES[at + (1 if larger else -1)]
            how = "with Ctrl + wheel"
            self.user_ctrl_wheel(larger, lambda: self.stored("TileSize") == size)
        # What the module stored: a choice that did not reach it leaves the size as it was.
        wait_until(lambda: self.stored("TileSize") == size, timeout=5)
        m.tile_size = self.stored("TileSize") or m.tile_size
        return "%s %s" % (size, how)

    def op_refresh(self):
        """Another thumbnail refresh from the panel's entries at the end of the tile's menu."""
        m = self.model

        def changes(ups):
            reached = REFRESH_BY_UPS.get(ups, self.fourth_refresh)
            # Until seen, four presses reach Automatic or Ten per Second.
            return reached != m.refresh if reached else m.refresh in ("EveryFrame", "EverySecondFrame")

        ups = self.random.choice([n for n in (1, 2, 3, 4) if changes(n)])
        self.user_choose_in_menu(panel_entry_keys("thumbnail_refresh") + ["Right"] + ["Up"] * ups)
        wait_until(lambda: self.stored("ThumbnailRefresh") not in (m.refresh, None), timeout=5)
        stored = self.stored("ThumbnailRefresh")
        want = REFRESH_BY_UPS.get(ups, self.fourth_refresh)
        ok = stored == want if want else stored not in (m.refresh, "EveryFrame", "EverySecondFrame", None)
        self.check(ok, "step %d: the thumbnail refresh chosen is stored" % (self.steps + 1),
                   "stored %s after %d Up presses, before %s" % (stored, ups, m.refresh))
        if ups == 4 and ok:
            self.fourth_refresh = stored
        m.refresh = stored
        return stored

    def op_filter(self):
        """Opens the filter, by a click on a tile (which acts on it as any
        click) and a few letters of a scene's name; or closes it: Ctrl+F takes
        the keyboard into the field, from the grid too (a right-click on a
        tile since has left it there), and Escape closes it."""
        m = self.model
        if m.filter is not None:
            self.user_keys("ctrl+f", "Escape")
            m.filter = None
            if not wait_until(lambda: self.differs() is None, timeout=5):
                self.shot("filter-stays-%d" % (self.steps + 1))
                self.check(False, "step %d: Ctrl+F and Escape close the filter" % (self.steps + 1),
                           "after a step '%s'; %s; screen in filter-stays-%d.png" % (
                               self.last_kind, self.differs(), self.steps + 1))
                self.faults += 1
                # The keyboard into the grid by a click on a tile, and again: the run goes on.
                tiles = self.whole_tiles(self.pictures(("grid", [])))
                if tiles:
                    x, y, w, h = tiles[0][:4]
                    self.click(x + w // 2, y + h // 2)
                    time.sleep(0.5)
                self.user_keys("ctrl+f", "Escape")
                return "closed, at the second try"
            return "closed"
        name = self.random.choice(self.scenes())
        words = [w for w in "".join(c if c.isalpha() else " " for c in name).split() if len(w) >= 2]
        word = self.random.choice(words).lower() if words else "e"
        length = self.random.randint(1, min(3, len(word)))
        start = self.random.randrange(len(word) - length + 1)
        text = word[start:start + length]
        tiles = self.whole_tiles(self.pictures(("grid", [])))
        if not tiles:
            return "no tile to click"
        x, y, w, h = tiles[0][:4]
        self.click(x + w // 2, y + h // 2)
        time.sleep(0.5)
        self.user_type(text)
        m.filter = text
        return "'%s'" % text

    def stored(self, key):
        """The value of `key` in the Vantelo section of the user's configuration, or None."""
        parser = configparser.ConfigParser(interpolation=None, strict=False)
        parser.optionxform = str
        try:
            parser.read(self.root.config("user.ini"))
        except configparser.Error:
            return None  # read while the host writes it
        return parser.get("Vantelo", key, fallback=None)

    # --- what the panel must show --------------------------------------------

    def expected(self):
        """('grid', [(scene, colour, mark)]) or ('single', scene, colour)."""
        m = self.model
        mode = m.mode.get(m.collection, MODE_ALL)
        studio = self.studio()
        scenes, program, preview = self.ws.scenes()
        if mode == MODE_ALL:
            tiles = []
            for s in scenes:
                if m.filter is not None and m.filter.lower() not in s.lower():
                    continue
                mark = "program" if s == program else ("preview" if s == preview else None)
                tiles.append((s, self.colour(s), mark))
            return ("grid", tiles)
        scene = {MODE_PROGRAM: program, MODE_PREVIEW: preview if studio else program,
                 MODE_FIXED: m.fixed.get(m.collection)}[mode]
        if scene is None or scene not in scenes:
            # No such scene in the host: the preview shows only its background.
            return ("single", scene, NO_SCENE)
        return ("single", scene, self.colour(scene))

    @staticmethod
    def whole_tiles(seen):
        """The tiles' pictures of `seen` wholly in view: a picture cut by the
        view's edge is lower than the others."""
        tallest = max((t[3] for t in seen), default=0)
        return [t for t in seen if t[3] >= tallest - 4]

    def shown(self, want):
        """None when the panel shows `want`, else what differs. Only what is
        in view may render: the single preview's display, or a picture drawn
        off screen for each tile in view."""
        if self.host_only:
            return self.nothing_shown()
        single = want[0] == "single"
        live, enabled = self.process.display_census()
        if enabled != (1 if single else 0):
            return "%d of the panel's displays render, want %d" % (enabled, 1 if single else 0)
        if not single and live and not self.keeps_hidden_display:
            return "the single preview keeps its display while hidden (%d live)" % live
        drawn = self.process.offscreen_census()
        if single and drawn:
            return "%d of the tiles' pictures are drawn in a single-preview mode" % drawn
        seen = self.pictures(want)
        if want[0] == "single":
            if len(seen) != 1:
                return "%d pictures in a single-preview mode" % len(seen)
            colour = seen[0][4]
            ok = want[2] is None or near(colour, want[2])
            return None if ok else "colour %s, want %s (%s)" % (colour, want[2], want[1])
        return self.grid_shown(want[1], seen, drawn)

    def grid_shown(self, tiles, seen, drawn):
        """None when the tiles' pictures `seen` (whole or in part) and the
        count of pictures `drawn` agree with the tiles wanted, in view from
        some tile on: all of them at Small and Medium, at least one at
        Large, where they may not all fit and the grid may be scrolled to
        the tile the keyboard is on."""
        whole = self.whole_tiles(seen)
        columns = len({t[0] for t in whole})
        fits = len(tiles) if self.model.tile_size != "Large" else min(len(tiles), 1)
        if len(whole) < fits or len(whole) > len(tiles):
            return "%d of %d tiles wholly in view at %s" % (len(whole), len(tiles), self.model.tile_size)
        if not len(whole) <= drawn <= min(len(tiles), len(seen) + columns):
            return "%d of the tiles' pictures are drawn, %d wholly and %d in part in view of %d" % (
                drawn, len(whole), len(seen) - len(whole), len(tiles))
        first = next((i for i, t in enumerate(tiles) if whole and t[1] is not None and near(whole[0][4], t[1])), 0)
        picture = self.picture
        for (scene, colour, mark), tile in zip(tiles[first:], whole):
            if colour is not None and not near(tile[4], colour):
                return "tile of %s shows %s, want %s" % (scene, tile[4], colour)
            got = Panel.mark(None, picture, tile)
            if got != mark:
                return "tile of %s is marked %s, want %s" % (scene, got, mark)
        if len(tiles[first:]) < len(whole):
            return "%d tiles in view from %s on, %d wanted" % (len(whole), tiles[first][0], len(tiles) - first)
        return self.size_shown(whole)

    def size_shown(self, whole):
        """None when the tiles are as wide as at the tile size last chosen
        (measured the first time it is seen since the host started), and
        Small, Medium and Large are ever wider."""
        if not whole:
            return None
        size, width = self.model.tile_size, whole[0][2]
        known = self.tile_widths.setdefault(size, width)
        if abs(known - width) > 6 or any(abs(t[2] - width) > 6 for t in whole):
            return "tiles %s wide at %s, %d before" % ([t[2] for t in whole], size, known)
        widths = [self.tile_widths[s] for s in TILE_SIZES if s in self.tile_widths]
        if any(b <= a + 6 for a, b in zip(widths, widths[1:])):
            return "tile widths %s by size are not ever wider" % self.tile_widths
        return None

    def nothing_shown(self):
        """With the view never on, none of the panel's pictures render."""
        enabled, drawn = self.process.display_census()[1], self.process.offscreen_census()
        return None if not enabled and not drawn else "%d displays and %d pictures of the panel render" % (
            enabled, drawn)

    def differs(self):
        """What the panel shows that the host does not, or None. The host's
        answers are taken again each time: its scene list follows a removal
        only at its next turn."""
        return self.shown(self.expected())

    def check_panel(self, what):
        if wait_until(lambda: self.differs() is None, timeout=10):
            return
        wrong = self.differs()
        if wrong:
            self.shot("fault-%d" % self.steps)
            self.check(False, "%s: the panel matches the host" % what, "%s; screen in fault-%d.png" % (wrong, self.steps))
            self.faults += 1

    # --- the run ---------------------------------------------------------------

    def run_steps(self, a):
        self.memory.start()
        try:
            self.start()
            self.locate_arrows()
            self.check_panel("start")
            deadline = time.monotonic() + a.duration
            while time.monotonic() < deadline and (not a.steps or self.steps < a.steps):
                began = time.monotonic()
                try:
                    self.step()
                    # A load to compare with another run's: no quicker than it.
                    time.sleep(max(0.0, a.step_seconds - (time.monotonic() - began)))
                except (HostEnded, OSError) as e:
                    # A closed or silent websocket (OSError) is the host's end too.
                    if not self.host_ended(e) or not a.restart:
                        return
                    self.process.kill()
                    self.start()
                    self.resync()
            self.finish()
        finally:
            self.memory.finish()

    def start(self):
        """Starts the host; the filter and the tiles' widths on screen do not
        outlive it, the tile size and refresh (per-user preferences) do."""
        self.host_starts += 1
        self.model.filter = None
        self.tile_widths = {}
        self.start_host()
        self.memory.sample()

    def host_ended(self, error):
        """Counts the host's end; returns whether it was the host's own fault."""
        fault = wait_until(self.host_fault, timeout=5)
        what = "the host stopped after step %d (%s)" % (self.steps, error)
        if fault:
            self.host_ends[fault] += 1
            print("note: %s, a fault of its own: %s" % (what, fault), flush=True)
            return True
        self.faults += 1
        self.check(False, "%s: the host runs on" % what, "its output ends: %s" % self.process.console()[-600:])
        return False

    def resync(self):
        """After a restart the host has what it saved last: the run takes its
        collections, and the mode and fixed scene the module saved, from it."""
        m = self.model
        m.collections = list(self.ws.call("GetSceneCollectionList")["sceneCollections"])
        m.collection = self.current_collection()
        for name in m.collections:
            saved = saved_collection(self.root, name) or {}
            state = saved.get("modules", {}).get("vantelo", {})
            m.mode[name] = {v: k for k, v in SAVED_MODE.items()}.get(state.get("mode"), MODE_ALL)
            names = {s.get("uuid"): s["name"] for s in saved.get("sources", [])}
            if state.get("fixed_scene_uuid"):
                m.fixed[name] = names.get(state["fixed_scene_uuid"], "(removed)")
            else:
                m.fixed.pop(name, None)
        m.colours = {k: v for k, v in m.colours.items() if k[0] != m.collection}
        self.fill_fixed_scene()
        self.check_panel("after the restart")

    def finish(self):
        m = self.model
        status = self.quit_host()
        print("random run: the host exited with status %s" % status, flush=True)
        left = leftovers(self.process.console())
        # The host alone keeps some colour inputs past its own cleanup (see
        # HOST_LEFTOVERS in real_obs_test.py), and then may crash at exit.
        host_own = bool(left) and all(" colour" in n for n in left)
        self.check(not left or host_own, "no source is left at exit but the host's own", "left %s" % sorted(left))
        self.check(status == 0 or host_own, "the host quits with status 0", "status %s" % status)
        if self.host_only:
            return
        saved = saved_collection(self.root, m.collection) or {}
        state = saved.get("modules", {}).get("vantelo", {})
        mode = m.mode.get(m.collection, MODE_ALL)
        self.check(state.get("mode") == SAVED_MODE[mode], "the mode last chosen is saved", "saved %s" % state)
        if mode == MODE_FIXED:
            uuids = {s["name"]: s.get("uuid") for s in saved.get("sources", [])}
            want, got = uuids.get(m.fixed.get(m.collection)), state.get("fixed_scene_uuid")
            # A fixed scene since removed stays saved as it was.
            ok = got == want if want else bool(got) and got not in uuids.values()
            self.check(ok, "the fixed scene last chosen is saved", "saved %s, want %s" % (state, m.fixed.get(m.collection)))

    def report(self):
        ends = sum(self.host_ends.values())
        print("random run%s: seed %d, %d steps, %d faults, %d ends of the host by its own faults" %
              (" of the host alone" if self.host_only else "", self.args.seed, self.steps, self.faults, ends),
              flush=True)
        for kind in WEIGHTS:
            print("  %-18s %d" % (kind, self.done[kind]), flush=True)
        for what, count in self.host_ends.items():
            print("  host: %-40s %d" % (what, count), flush=True)


class X11Run(RandomRun, RealObsTest):
    """The run under X11: the panel's previews are the host's display windows."""

    def __init__(self, args):
        RealObsTest.__init__(self, args)
        RandomRun.__init__(self, args)

    def run(self):
        with self.session(self.args.artifacts):
            self.config = ObsConfig(self.root, SCENES, SCENES[0][0])
            self.config.write()
            self.config.install_module(self.args.module, self.args.data)
            self.run_steps(self.args)
        self.report()
        return 0 if not self.checks.failures else 1

    def start_host(self):
        first = not self.started
        self.obs = ObsUnderTest(self, name="random%d" % len(self.started))
        self.ws, self.process = self.obs.ws, self.obs.process
        if not self.view_menu_position:
            self.locate_menus(self.obs)
        self.panel = Panel(self.obs, self.scene_colours)
        if self.host_only:
            # The dock as wide as with the panel, the host's own list in it.
            self.drag_dock_edge(470)
        elif first:
            self.enter_live_view(self.obs)
            if not self.panel.pictures() or not self.locate_mode_box(self.panel):
                raise RuntimeError("the panel did not come up")
            self.widen_dock(self.obs, self.panel)
        else:
            # The view comes back from the preference; the window and the
            # widened dock as before put the boxes where they were.
            self.drag_dock_edge(self.dock_right)
            time.sleep(2)
        self.model.collection = self.current_collection()

    def shot(self, name=None):
        return self.desktop.shot(name)

    def click(self, x, y):
        self.desktop.click(x, y)

    def pictures(self, want):
        """The panel's pictures as (x, y, w, h, colour), whole or in part, row by row."""
        self.picture = picture = self.desktop.shot()
        if want[0] == "grid":
            return [(x, y, w, h, sample(picture, x + w // 2, y + h // 2))
                    for x, y, w, h in self.panel.pictures(picture) if y + h < picture.height]
        # A single preview may have bars above and below its picture.
        return [(x, y, w, h, sample(picture, x + w // 2, y + h // 2)) for x, y, w, h in self.panel.dock_displays()]

    def user_choose_in_menu(self, keys):
        """A right-click on the first tile in view opens its menu, which ends with the panel's; `keys` choose in it."""
        d = self.desktop
        tiles = self.whole_tiles(self.pictures(("grid", [])))
        if not tiles:
            self.check(False, "step %d: a tile is in view for the panel's menu" % (self.steps + 1))
            return
        x, y, w, h = tiles[0][:4]
        before = d.top_levels()
        d.click(x + w // 2, y + h // 2, button=3)
        menu = d.new_popup(before)
        if not self.check(menu is not None, "step %d: a right-click on a tile opens its menu" %
                          (self.steps + 1)):
            return
        d.menu_keys(menu, *keys, "Return")
        d.wait_closed(before)

    def user_ctrl_wheel(self, larger, done):
        self.check(self.ctrl_wheel(self.panel, 4 if larger else 5, done),
                   "step %d: Ctrl + wheel over the grid changes the tile size" % (self.steps + 1))

    def user_keys(self, *keys):
        self.desktop.keys(*keys)

    def user_type(self, text):
        self.desktop.type_text(text)

    def user_choose_mode(self, mode):
        self.choose_mode(self.obs, self.panel, mode)

    def user_choose_fixed_scene(self, index):
        self.choose_fixed_scene(self.obs, self.panel, index)

    def quit_host(self):
        return self.obs.quit()


class WaylandRun(RandomRun, WaylandTest):
    """The run with the host a Wayland client: the panel's pictures are found
    on the compositor's screenshots by their colours."""

    # A display kept on a hidden window's surface can hold the host's graphics thread.
    keeps_hidden_display = False

    def __init__(self, args):
        WaylandTest.__init__(self, args)
        RandomRun.__init__(self, args)
        self.fixed_box = None
        self.starts = 0

    def run(self):
        status = self.in_compositor(lambda: self.run_steps(self.args))
        if status != 77:
            self.report()
        return status

    def start_host(self):
        self.starts += 1
        WaylandTest.start_host(self)
        self.model.collection = self.current_collection()
        if self.starts == 1:
            self.locate_menus()
            if not self.host_only:
                self.view_mode(2)
        if self.host_only:
            return  # the host's own list: no picture of the panel to make room for
        self.widen_dock()
        if self.starts == 1 and not self.host_only and not self.locate_mode_box(self.settled_pictures()[0]):
            self.shot("no-mode-box")
            raise RuntimeError("the mode box was not found above %s" % (self.known_pictures(),))

    def shot(self, name=None):
        return self.desktop.shot(name)

    def click(self, x, y):
        self.desktop.click(x, y)

    def pictures(self, want):
        self.picture = self.desktop.shot()
        seen = self.known_pictures(self.picture)
        if want[0] == "single" and want[2] == NO_SCENE:
            # The background has no colour of a scene: it shows as no picture.
            return [(0, 0, 0, 0, NO_SCENE)] if not seen else seen
        return seen

    def point_at_first_tile(self, what):
        """Moves the pointer to the middle of the first tile wholly in view;
        a failed check of the step when there is none."""
        tiles = self.whole_tiles(self.pictures(("grid", [])))
        if not tiles:
            self.check(False, "step %d: a tile is in view for %s" % (self.steps + 1, what))
            return False
        x, y, w, h = tiles[0][:4]
        self.desktop.move(x + w // 2, y + h // 2)
        time.sleep(0.3)
        return True

    def user_choose_in_menu(self, keys):
        """A right-click on the first tile in view opens its menu, which ends with the panel's; `keys` choose in it."""
        if not self.point_at_first_tile("the panel's menu"):
            return
        pointer = self.desktop.keyboard
        before = self.desktop.shot()
        pointer.button(True, BTN_RIGHT)
        time.sleep(0.1)
        pointer.button(False, BTN_RIGHT)
        if not self.check(self.desktop.change(before, timeout=4) is not None,
                          "step %d: a right-click on a tile opens its menu" % (self.steps + 1)):
            return
        time.sleep(0.5)
        for key in keys:
            self.desktop.keys(key)
            time.sleep(0.8 if key == "Right" else 0)
        self.desktop.keys("Return")
        time.sleep(1)

    def user_ctrl_wheel(self, larger, done):
        """Ctrl held on the virtual keyboard, one notch of the wheel over the
        first tile in view (up, away from the user, is larger)."""
        if not self.point_at_first_tile("Ctrl + wheel"):
            return
        v = self.desktop.keyboard
        v.key(v.codes["Control_L"], True)
        v.modifiers(CONTROL)
        v.roundtrip()
        time.sleep(0.3)
        try:
            v.wheel(not larger)
            time.sleep(0.3)
        finally:
            v.key(v.codes["Control_L"], False)
            v.modifiers(0)
            v.roundtrip()
        self.check(wait_until(done, timeout=5), "step %d: Ctrl + wheel over the grid changes the tile size" %
                   (self.steps + 1))

    def user_keys(self, *keys):
        self.desktop.keys(*keys)

    def user_type(self, text):
        self.desktop.type_text(text)

    def user_choose_mode(self, mode):
        self.choose_mode(mode)

    def user_choose_fixed_scene(self, index):
        if not self.fixed_box:
            # Right below the mode box, shown in the fixed-scene mode only.
            x, y = self.mode_box
            self.fixed_box = self.locate_box(x, [y + dy for dy in range(20, 60, 4)])
        if not self.fixed_box:
            self.check(False, "the fixed-scene box is found")
            return
        self.choose_in_box(self.fixed_box, "the fixed-scene box", index)

    def quit_host(self):
        return self.quit()


def main():
    parser = host_arguments(__doc__)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--wayland", action="store_true", help="the host as a Wayland client, not under X11")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--duration", type=float, default=60, help="seconds of random steps")
    parser.add_argument("--steps", type=int, default=0, help="at most this many steps (0: no limit)")
    parser.add_argument("--restart", action="store_true", help="start the host again when it ends mid-run")
    parser.add_argument("--host-only", action="store_true",
                        help="the module installed, its view never on: only the host's own steps")
    parser.add_argument("--step-seconds", type=float, default=0,
                        help="each step takes at least this long (the pace of another run, to compare with)")
    args = parser.parse_args()
    # A stopped run still ends the host and its display server.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    if args.seed is None:
        args.seed = random.SystemRandom().randrange(1 << 31)
    print("random run: seed %d (run again with --seed %d)" % (args.seed, args.seed), flush=True)
    ready = prepare(args)
    if ready is not None:
        return ready
    private_runtime_folders(args.root)
    test = (WaylandRun if args.wayland else X11Run)(args)
    status = run_reporting(test)
    if status == 77:
        return status
    for line in test.checks.failures:
        print(line)
    ok = status == 0 and not test.checks.failures
    print("real OBS random run: %s; seed %d; artefacts in %s" % ("passed" if ok else "FAILED", args.seed,
                                                                 args.artifacts))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
