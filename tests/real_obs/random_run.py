#!/usr/bin/env python3
"""A seeded random run of the real vantelo.so in the real OBS Studio, under X11
or as a Wayland client: through the host's websocket plug-in, scenes are added,
removed and renamed, program and preview switched, studio mode toggled, scene
collections switched and created, while the panel's mode and fixed scene are
changed by input as a user changes them. After every step the panel must match
the host: one tile per scene in the host's order with the marks on the right
tiles, or the single preview on the right scene, and no more of the panel's
displays rendering than it shows. At the end the host must exit cleanly, the
mode and fixed scene saved as last chosen, and nothing be left behind.

Scene order cannot be changed through the websocket plug-in, so the run does
not reorder scenes; order changes come from additions and removals.

The host has faults of its own that end it, or stop it answering, during such
a run (see HOST_FAULTS); they are counted and reported, not held against the
panel, and with --restart the run goes on with the host started again.

Exit status as real_obs_test.py's: 0, 1, or 77 with "SKIP real OBS: ..."."""

import collections
import glob
import json
import os
import random
import signal
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from obs_session import COLLECTION, ObsConfig, host_arguments, prepare  # noqa: E402
from real_obs_test import (MODE_ALL, MODE_FIXED, MODE_PREVIEW, MODE_PROGRAM, SAVED_MODE, SCENES,  # noqa: E402
                           ObsUnderTest, Panel, RealObsTest, leftovers, near, sample, wait_until)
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
}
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
        for name, colour in SCENES:
            self.colours[(COLLECTION, name)] = colour


class RandomRun:
    """The run, whatever the display server. A subclass starts the host and
    reads and drives the panel: start_host(), shot(), pictures(),
    user_choose_mode(), user_choose_fixed_scene(), quit_host()."""

    def __init__(self, args):
        self.random = random.Random(args.seed)
        self.model = Model()
        self.done = collections.Counter()
        self.steps = 0
        self.faults = 0
        self.host_ends = collections.Counter()
        self.next_name = 1
        self.arrows = None  # the Scenes dock's move-up and move-down buttons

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
        return "Scene %d" % self.next_name

    def host_fault(self):
        """What the host printed of a fault of its own (HOST_FAULTS), or None."""
        console = self.process.console()
        return next((what for line, what in HOST_FAULTS.items() if line in console), None)

    # --- the operations ---------------------------------------------------------

    def can(self, kind):
        m = self.model
        count = len(self.scenes())
        return {
            "add": count < MAX_SCENES,
            "remove": count > 2,
            "preview": self.studio(),
            "switch collection": len(m.collections) > 1,
            "create collection": len(m.collections) < MAX_COLLECTIONS,
            "fixed scene": m.mode.get(m.collection) == MODE_FIXED,
            "reorder": bool(self.arrows),
        }.get(kind, True)

    def step(self):
        kinds = [k for k in WEIGHTS if self.can(k)]
        kind = self.random.choices(kinds, [WEIGHTS[k] for k in kinds])[0]
        detail = getattr(self, "op_" + kind.replace(" ", "_"))()
        self.done[kind] += 1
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
        return name

    def op_rename(self):
        m = self.model
        old = self.random.choice(self.scenes())
        new = self.new_name()
        colour = self.colour(old)
        self.ws.call("SetSceneName", sceneName=old, newSceneName=new)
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
        return name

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
                mark = "program" if s == program else ("preview" if s == preview else None)
                tiles.append((s, self.colour(s), mark))
            return ("grid", tiles)
        scene = {MODE_PROGRAM: program, MODE_PREVIEW: preview if studio else program,
                 MODE_FIXED: m.fixed.get(m.collection)}[mode]
        if scene is None or scene not in scenes:
            # No such scene in the host: the preview shows only its background.
            return ("single", scene, NO_SCENE)
        return ("single", scene, self.colour(scene))

    def shown(self, want):
        """None when the panel shows `want`, else what differs. Only what is
        in view may render: the single preview's display, or a picture drawn
        off screen for each tile expected."""
        single = want[0] == "single"
        enabled = self.process.display_census()[1]
        if enabled != (1 if single else 0):
            return "%d of the panel's displays render, want %d" % (enabled, 1 if single else 0)
        drawn = self.process.offscreen_census()
        if drawn != (0 if single else len(want[1])):
            return "%d of the tiles' pictures are drawn, want %d" % (drawn, 0 if single else len(want[1]))
        seen = self.pictures(want)
        if want[0] == "single":
            if len(seen) != 1:
                return "%d pictures in a single-preview mode" % len(seen)
            colour = seen[0][4]
            ok = want[2] is None or near(colour, want[2])
            return None if ok else "colour %s, want %s (%s)" % (colour, want[2], want[1])
        tiles = want[1]
        if len(seen) != len(tiles):
            return "%d of %d tiles wholly in view" % (len(seen), len(tiles))
        picture = self.picture
        for (scene, colour, mark), tile in zip(tiles, seen):
            if colour is not None and not near(tile[4], colour):
                return "tile of %s shows %s, want %s" % (scene, tile[4], colour)
            got = Panel.mark(None, picture, tile)
            if got != mark:
                return "tile of %s is marked %s, want %s" % (scene, got, mark)
        return None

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
        self.start_host()
        self.locate_arrows()
        self.check_panel("start")
        deadline = time.monotonic() + a.duration
        while time.monotonic() < deadline and (not a.steps or self.steps < a.steps):
            try:
                self.step()
            except (HostEnded, OSError) as e:
                # A closed or silent websocket (OSError) is the host's end too.
                if not self.host_ended(e) or not a.restart:
                    return
                self.process.kill()
                self.start_host()
                self.resync()
        self.finish()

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
        left = leftovers(self.process.console())
        # The host alone keeps some colour inputs past its own cleanup (see
        # HOST_LEFTOVERS in real_obs_test.py), and then may crash at exit.
        host_own = bool(left) and all(" colour" in n for n in left)
        self.check(not left or host_own, "no source is left at exit but the host's own", "left %s" % sorted(left))
        self.check(status == 0 or host_own, "the host quits with status 0", "status %s" % status)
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
        print("random run: seed %d, %d steps, %d faults, %d ends of the host by its own faults" %
              (self.args.seed, self.steps, self.faults, ends), flush=True)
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
        if first:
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
        self.picture = picture = self.desktop.shot()
        if want[0] == "grid":
            return self.panel.tiles(picture)
        # A single preview may have bars above and below its picture.
        return [(x, y, w, h, sample(picture, x + w // 2, y + h // 2)) for x, y, w, h in self.panel.dock_displays()]

    def user_choose_mode(self, mode):
        self.choose_mode(self.obs, self.panel, mode)

    def user_choose_fixed_scene(self, index):
        self.choose_fixed_scene(self.obs, self.panel, index)

    def quit_host(self):
        return self.obs.quit()


class WaylandRun(RandomRun, WaylandTest):
    """The run with the host a Wayland client: the panel's pictures are found
    on the compositor's screenshots by their colours."""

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
            self.view_mode(2)
        self.widen_dock()
        if self.starts == 1 and not self.locate_mode_box(self.settled_pictures()[0]):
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
    args = parser.parse_args()
    # A stopped run still ends the host and its display server.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    if args.seed is None:
        args.seed = random.SystemRandom().randrange(1 << 31)
    print("random run: seed %d (run again with --seed %d)" % (args.seed, args.seed), flush=True)
    ready = prepare(args)
    if ready is not None:
        return ready
    test = (WaylandRun if args.wayland else X11Run)(args)
    try:
        status = test.run()
    except Exception:
        traceback.print_exc()
        test.report()
        status = 1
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
