#!/usr/bin/env python3
"""A seeded random run of the real vantelo.so in the real OBS Studio: through
the host's websocket plug-in, scenes are added, removed and renamed, program
and preview switched, studio mode toggled, scene collections switched and
created, while the panel's mode and fixed scene are changed by input as a user
changes them. After every step the panel must match the host: one tile per
scene in the host's order with the marks on the right tiles, or the single
preview on the right scene. At the end the host must exit cleanly, the mode
and fixed scene saved as last chosen, and nothing be left behind.

Scene order cannot be changed through the websocket plug-in, so the run does
not reorder scenes; order changes come from additions and removals.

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

from obs_session import COLLECTION, ObsConfig, ObsRoot, XServer, host_arguments, prepare  # noqa: E402
from real_obs_test import (MODE_ALL, MODE_FIXED, MODE_PREVIEW, MODE_PROGRAM, SAVED_MODE, SCENES,  # noqa: E402
                           Desktop, ObsUnderTest, Panel, RealObsTest, leftovers, near, sample, wait_until)

# Colours far enough apart to be told from each other on screen.
PALETTE = [
    (200, 40, 40), (40, 200, 40), (40, 40, 200), (200, 200, 40), (200, 40, 200), (40, 200, 200),
    (240, 140, 20), (120, 60, 20), (140, 140, 140), (20, 100, 60), (100, 20, 120), (230, 230, 230),
]
MAX_SCENES = 6  # all in view at once in the widened dock
MAX_COLLECTIONS = 3
WEIGHTS = {
    "add": 6, "remove": 5, "rename": 4, "program": 6, "preview": 4, "studio": 3,
    "switch collection": 2, "create collection": 1, "mode": 5, "fixed scene": 2,
}


def saved_collection(root, name):
    """The host's saved file of the scene collection called `name`."""
    for path in glob.glob(root.config("basic", "scenes", "*.json")):
        with open(path) as f:
            saved = json.load(f)
        if saved.get("name") == name:
            return saved
    raise RuntimeError("no saved scene collection %s" % name)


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

    def colour(self, scene):
        return self.colours.get((self.collection, scene))


class RandomRun(RealObsTest):
    def __init__(self, args):
        super().__init__(args)
        self.random = random.Random(args.seed)
        self.model = Model()
        self.done = collections.Counter()
        self.steps = 0
        self.crashes = 0
        self.next_name = 1
        self.palette = list(PALETTE)

    # --- the host through its websocket ---------------------------------------

    def scenes(self):
        return self.obs.host_order()

    def studio(self):
        return self.obs.ws.call("GetStudioModeEnabled")["studioModeEnabled"]

    def fresh_colour(self):
        used = set(self.model.colours.values())
        free = [c for c in self.palette if c not in used] or self.palette
        return self.random.choice(free)

    def add_colour(self, scene, colour):
        r, g, b = colour
        self.obs.ws.call("CreateInput", sceneName=scene, inputName="%s colour %d" % (scene, self.next_name),
                         inputKind="color_source_v3",
                         inputSettings={"color": 0xFF000000 | (b << 16) | (g << 8) | r, "width": 1280, "height": 720})
        self.next_name += 1
        self.model.colours[(self.model.collection, scene)] = colour

    def new_name(self):
        self.next_name += 1
        return "Scene %d" % self.next_name

    # --- the operations ---------------------------------------------------------

    def can(self, kind):
        m = self.model
        count = len(self.scenes())
        fixed_here = m.mode.get(m.collection) == MODE_FIXED
        return {
            "add": count < MAX_SCENES,
            "remove": count > 2,
            "preview": self.studio(),
            "switch collection": len(m.collections) > 1,
            "create collection": len(m.collections) < MAX_COLLECTIONS,
            "fixed scene": fixed_here,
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
        self.obs.ws.call("CreateScene", sceneName=name)
        self.add_colour(name, self.fresh_colour())
        return name

    def op_remove(self):
        m = self.model
        keep = m.fixed.get(m.collection) if m.mode.get(m.collection) == MODE_FIXED else None
        name = self.random.choice([s for s in self.scenes() if s != keep])
        self.obs.ws.call("RemoveScene", sceneName=name)
        m.colours.pop((m.collection, name), None)
        return name

    def op_rename(self):
        m = self.model
        old = self.random.choice(self.scenes())
        new = self.new_name()
        self.obs.ws.call("SetSceneName", sceneName=old, newSceneName=new)
        m.colours[(m.collection, new)] = m.colours.pop((m.collection, old), None)
        if m.fixed.get(m.collection) == old:
            m.fixed[m.collection] = new
        return "%s -> %s" % (old, new)

    def op_program(self):
        name = self.random.choice(self.scenes())
        self.obs.ws.call("SetCurrentProgramScene", sceneName=name)
        return name

    def op_preview(self):
        name = self.random.choice(self.scenes())
        self.obs.ws.call("SetCurrentPreviewScene", sceneName=name)
        return name

    def op_studio(self):
        on = not self.studio()
        self.obs.ws.call("SetStudioModeEnabled", studioModeEnabled=on)
        return "on" if on else "off"

    def wait_collection(self, name):
        def switched():
            try:
                listed = self.obs.ws.call("GetSceneCollectionList")
                return listed["currentSceneCollectionName"] == name and self.scenes()
            except RuntimeError:
                return False

        if not wait_until(switched, timeout=30):
            raise RuntimeError("the host did not switch to the scene collection %s" % name)
        self.model.collection = name

    def op_switch_collection(self):
        m = self.model
        name = self.random.choice([c for c in m.collections if c != m.collection])
        self.obs.ws.call("SetCurrentSceneCollection", sceneCollectionName=name)
        self.wait_collection(name)
        return name

    def op_create_collection(self):
        m = self.model
        name = "Random %d" % (len(m.collections) + 1)
        self.obs.ws.call("CreateSceneCollection", sceneCollectionName=name)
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
        self.choose_mode(self.obs, self.panel, mode)
        m.mode[m.collection] = mode
        if mode == MODE_FIXED:
            # The fixed-scene box holds the choice this collection had, or its first scene.
            if m.fixed.get(m.collection) not in self.scenes():
                m.fixed[m.collection] = self.scenes()[0]
        return ["all scenes", "program", "preview", "fixed"][mode]

    def op_fixed_scene(self):
        order = self.scenes()
        index = self.random.randrange(len(order))
        self.choose_fixed_scene(self.obs, self.panel, index)
        self.model.fixed[self.model.collection] = order[index]
        return order[index]

    # --- what the panel must show --------------------------------------------

    def expected(self):
        """('grid', [(scene, colour, mark)]) or ('single', scene, colour)."""
        m = self.model
        mode = m.mode.get(m.collection, MODE_ALL)
        studio = self.studio()
        program = self.obs.program()
        preview = self.obs.preview() if studio else None
        if mode == MODE_ALL:
            tiles = []
            for s in self.scenes():
                mark = "program" if s == program else ("preview" if s == preview else None)
                tiles.append((s, m.colour(s), mark))
            return ("grid", tiles)
        scene = {MODE_PROGRAM: program, MODE_PREVIEW: preview or program, MODE_FIXED: m.fixed.get(m.collection)}[mode]
        return ("single", scene, m.colour(scene))

    def shown(self, want):
        """None when the panel shows `want`, else what differs."""
        picture = self.desktop.shot()
        displays = self.panel.dock_displays()
        if want[0] == "single":
            if len(displays) != 1:
                return "%d displays in a single-preview mode" % len(displays)
            x, y, w, h = displays[0]
            colour = sample(picture, x + w // 2, y + h // 2)
            return None if near(colour, want[2]) else "colour %s, want %s (%s)" % (colour, want[2], want[1])
        tiles = want[1]
        if len(displays) != len(tiles):
            return "%d displays for %d scenes" % (len(displays), len(tiles))
        seen = self.panel.tiles(picture)
        if len(seen) != len(tiles):
            return "%d of %d tiles wholly in view" % (len(seen), len(tiles))
        for (scene, colour, mark), tile in zip(tiles, seen):
            if not near(tile[4], colour):
                return "tile of %s shows %s, want %s" % (scene, tile[4], colour)
            got = self.panel.mark(picture, tile)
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
            self.desktop.shot("fault-%d" % self.steps)
            self.check(False, "%s: the panel matches the host" % what, "%s; screen in fault-%d.png" % (wrong, self.steps))
            self.faults += 1

    # --- the run ---------------------------------------------------------------

    def run(self):
        a = self.args
        self.faults = 0
        self.x = XServer()
        self.desktop = Desktop(self.x.display, a.artifacts)
        try:
            with ObsRoot(a.root, os.path.join(a.artifacts, "run")) as root:
                self.root = root
                self.config = ObsConfig(root, SCENES, SCENES[0][0])
                self.config.write()
                self.config.install_module(a.module, a.data)
                try:
                    self.run_steps(a)
                finally:
                    for process in self.started:
                        process.kill()
        finally:
            self.x.stop()
        self.report()
        return not self.checks.failures

    def start_host(self):
        self.obs = ObsUnderTest(self, name="random%d" % len(self.started))
        if not self.view_menu_position:
            self.locate_menus(self.obs)
        self.enter_live_view(self.obs)
        self.panel = Panel(self.obs)
        if not self.panel.dock_displays() or not self.locate_mode_box(self.panel):
            raise RuntimeError("the panel did not come up")
        self.widen_dock(self.obs, self.panel)
        self.model.collection = self.obs.ws.call("GetSceneCollectionList")["currentSceneCollectionName"]

    def run_steps(self, a):
        self.start_host()
        self.check_panel("start")
        deadline = time.monotonic() + a.duration
        while time.monotonic() < deadline and (not a.steps or self.steps < a.steps):
            try:
                self.step()
            except ConnectionError:
                # The host ended: the fault is counted, and a long run goes on
                # with the host started again on what it saved last.
                self.faults += 1
                self.crashes += 1
                self.check(False, "the host is still running after step %d" % (self.steps + 1),
                           "its output ends: %s" % self.obs.process.console()[-600:])
                if not a.restart:
                    return
                self.obs.process.kill()
                self.start_host()
        self.finish()

    def finish(self):
        m = self.model
        status = self.obs.quit()
        left = leftovers(self.obs.process.console())
        # The host alone keeps some colour inputs past its own cleanup (see
        # HOST_LEFTOVERS in real_obs_test.py), and then may crash at exit.
        host_own = bool(left) and all(" colour" in n for n in left)
        self.check(not left or host_own, "no source is left at exit but the host's own", "left %s" % sorted(left))
        self.check(status == 0 or host_own, "the host quits with status 0", "status %s" % status)
        saved = saved_collection(self.root, m.collection)
        state = saved.get("modules", {}).get("vantelo", {})
        mode = m.mode.get(m.collection, MODE_ALL)
        self.check(state.get("mode") == SAVED_MODE[mode], "the mode last chosen is saved", "saved %s" % state)
        if mode == MODE_FIXED:
            uuids = {s["name"]: s.get("uuid") for s in saved["sources"]}
            self.check(state.get("fixed_scene_uuid") == uuids.get(m.fixed.get(m.collection)),
                       "the fixed scene last chosen is saved", "saved %s" % state)

    def report(self):
        print("random run: seed %d, %d steps, %d faults, %d host ends" % (self.args.seed, self.steps, self.faults,
                                                                         self.crashes), flush=True)
        for kind in WEIGHTS:
            print("  %-18s %d" % (kind, self.done[kind]), flush=True)


def main():
    parser = host_arguments(__doc__)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--version", required=True)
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
    test = RandomRun(args)
    try:
        ok = test.run()
    except Exception:
        traceback.print_exc()
        test.report()
        ok = False
    for line in test.checks.failures:
        print(line)
    print("real OBS random run: %s; seed %d; artefacts in %s" % ("passed" if ok else "FAILED", args.seed,
                                                                 args.artifacts))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
