#!/usr/bin/env python3
"""The real host's exit with the real vantelo.so loaded, in every state the
panel can be left in: the grid (scrolled, filtered, at each thumbnail refresh),
the single preview following the program (also after collection switches), the
preview or a fixed scene, and the view off. Each state is a fresh start of the
host with twelve scenes, each a colour and a text source of its own, the
panel's state written into the user's configuration and the collection before
the start; once the panel shows what the state asks for, the host is quit with
Ctrl+Q, as a user quits it. Its exit must be clean (obs_session.exit_faults):
status 0, no source left in use at its scene-data cleanup, none destroyed
twice. Under X11 or, with --wayland, as a Wayland client of the headless
compositor.

Exit status 0 when every exit is clean, 1 when one is not, 77 (with one line
"SKIP real OBS: ...") when the root or the compositor is missing."""

import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from obs_session import (COLLECTION, ObsConfig, UncleanExit, host_arguments, prepare,  # noqa: E402
                         private_runtime_folders, run_reporting)
from real_obs_test import (MODE_ALL, MODE_FIXED, MODE_PREVIEW, MODE_PROGRAM, SAVED_MODE, ObsUnderTest,  # noqa: E402
                           RealObsTest, wait_until)
from wayland_test import WaylandTest  # noqa: E402

# Twelve scenes, each of its own colour, so that the tiles can be told apart.
EXIT_SCENES = [
    ("Red", (200, 40, 40)), ("Green", (40, 200, 40)), ("Blue", (40, 40, 200)), ("Yellow", (200, 200, 40)),
    ("Magenta", (200, 40, 200)), ("Cyan", (40, 200, 200)), ("Orange", (240, 140, 20)), ("Brown", (120, 60, 20)),
    ("Grey", (140, 140, 140)), ("Forest", (20, 100, 60)), ("Violet", (100, 20, 120)), ("White", (230, 230, 230)),
]
FIXED_SCENE = "Cyan"
PREVIEW_SCENE = "Orange"
FILTERED_SCENE = "Violet"  # typed as its first three letters, which no other name holds

# The states, each one start of the host: the panel's mode, the thumbnail
# refresh stored for the user, and what the user does before quitting.
# "view-off" has the module loaded with its view off; "alone" (no module) is
# for runs by hand, to compare with.
STATES = {
    "grid": {"mode": MODE_ALL, "refresh": "EveryFrame"},
    "grid-scrolled": {"mode": MODE_ALL, "refresh": "EverySecondFrame", "action": "scroll"},
    "grid-filtered": {"mode": MODE_ALL, "refresh": "TenPerSecond", "action": "filter"},
    "grid-automatic": {"mode": MODE_ALL, "refresh": "Automatic"},
    "follow-program": {"mode": MODE_PROGRAM},
    "follow-preview": {"mode": MODE_PREVIEW, "action": "studio"},
    "fixed-scene": {"mode": MODE_FIXED},
    # Two switches to a new collection and back: the host clears its scene
    # data at each, as at its exit.
    "follow-program-switched": {"mode": MODE_PROGRAM, "action": "switch"},
    "view-off": {"live": False},
    "alone": {"module": False},
    "alone-switched": {"module": False, "action": "switch"},
}
MODULE_STATES = [s for s, v in STATES.items() if v.get("module", True)]


class ExitRun:
    """The starts and quits, whatever the display server. A subclass starts
    the host (start()), finds the screen's pictures (shot()) and scrolls
    (scroll()); clicks and keys go through either desktop's same calls."""

    def __init__(self, args):
        self.colours = dict(EXIT_SCENES)
        self.outcomes = []  # (state, "clean" or what was not)

    def click(self, x, y):
        self.desktop.click(x, y)

    def type_text(self, text):
        self.desktop.type_text(text)

    def keys(self, *keys):
        self.desktop.keys(*keys)

    def configure(self, state):
        """The user's configuration, the collection with the panel's state in
        its module data, and the module installed or not, for one start."""
        want = STATES[state]
        config = ObsConfig(self.root, EXIT_SCENES, [name for name, _ in EXIT_SCENES])
        user = {"Vantelo": {"LivePreview": "true" if want.get("live", True) else "false"}}
        if want.get("refresh"):
            user["Vantelo"]["ThumbnailRefresh"] = want["refresh"]
        config.write(user)
        collection = config.saved_collection()
        uuids = {s["name"]: s["uuid"] for s in collection["sources"]}
        collection["modules"] = {"vantelo": {"schema": 2, "mode": SAVED_MODE[want.get("mode", MODE_ALL)],
                                             "fixed_scene_uuid": uuids[FIXED_SCENE]}}
        config.save_collection(collection)
        if want.get("module", True):
            config.install_module(self.args.module, self.args.data)
        else:
            config.remove_module()

    def run_state(self, state, round_):
        name = "%s-%d" % (state, round_)
        print("--- %s" % name, flush=True)
        self.configure(state)
        self.start(name)
        try:
            self.bring_about(state, name)
            self.shot_to(name)
            time.sleep(self.args.linger)
            status = self.quit_by_keys()
        except (UncleanExit, RuntimeError) as e:
            # Recorded, and the next state starts afresh.
            self.outcomes.append((name, str(e)))
            print("FAILED: %s" % e, flush=True)
            return
        finally:
            self.process.kill()
        if status is None:
            what = "the host did not end after Ctrl+Q"
        elif self.process.allowance:
            what = "the host's own fault: " + self.process.allowance
        else:
            what = "clean"
        self.outcomes.append((name, what))
        print("%s: %s: %s" % ("FAILED" if status is None else "ok", name, what), flush=True)

    def bring_about(self, state, name):
        """Waits until the panel shows what `state` asks for, after doing what
        the user does in it; raises when it does not come."""
        want = STATES[state]
        action = want.get("action")
        if action == "switch":
            for turn in range(2):
                self.switch_collection("%s %d" % (name, turn), create=True)
                self.switch_collection(COLLECTION)
        if not want.get("module", True) or not want.get("live", True):
            return
        if action == "studio":
            self.ws.call("SetStudioModeEnabled", studioModeEnabled=True)
            self.ws.call("SetCurrentPreviewScene", sceneName=PREVIEW_SCENE)
        single = want["mode"] != MODE_ALL
        if not wait_until(lambda: self.panel_shows(single), timeout=30):
            self.shot_to(name + "-not-shown")
            raise RuntimeError("%s: the panel does not show its %s" % (name, "preview" if single else "grid"))
        if action == "scroll":
            self.scroll_grid(name)
        elif action == "filter":
            self.filter_grid(name)

    def switch_collection(self, collection, create=False):
        if create:
            self.ws.call("CreateSceneCollection", sceneCollectionName=collection)
        else:
            self.ws.call("SetCurrentSceneCollection", sceneCollectionName=collection)

        def switched():
            try:
                return self.ws.call("GetSceneCollectionList")["currentSceneCollectionName"] == collection
            except RuntimeError:
                return False

        if not wait_until(switched, timeout=30):
            raise RuntimeError("the host did not switch to the scene collection %s" % collection)

    def panel_shows(self, single):
        """Whether the panel's pictures render: the single preview's display,
        or tiles' pictures drawn off screen (the preload library's census)."""
        if single:
            return self.process.display_census()[1] == 1
        return self.process.offscreen_census() > 0

    def tiles(self):
        """The panel's pictures on screen as (x, y, w, h, scene): the areas of
        a scene's colour left of the host's own preview, its largest picture
        of the program scene."""
        picture = self.shot()
        program = self.ws.program()
        host = picture.regions(self.colours[program], step=3)
        if not host:
            return []
        right = max(host, key=lambda b: (b[2] - b[0]) * (b[3] - b[1]))[0]
        return picture.scene_pictures(self.colours, right - 4)

    def scroll_grid(self, name):
        """Three notches of the wheel down over the first tile: another scene's
        tile comes to the top."""
        first = wait_until(self.tiles, timeout=10)
        if not first:
            raise RuntimeError("%s: no tile on screen" % name)
        x, y, w, h, scene = first[0]
        self.scroll(x + w // 2, y + h // 2, 3)
        if not wait_until(lambda: (self.tiles() or [first[0]])[0][4] != scene, timeout=10):
            self.shot_to(name + "-not-scrolled")
            raise RuntimeError("%s: the grid did not scroll" % name)

    def filter_grid(self, name):
        """A click on the program's tile takes the keyboard into the grid;
        three letters leave one scene's tile."""
        first = wait_until(self.tiles, timeout=10)
        if not first:
            raise RuntimeError("%s: no tile on screen" % name)
        x, y, w, h, scene = first[0]
        self.click(x + w // 2, y + h // 2)
        time.sleep(0.5)
        self.type_text(FILTERED_SCENE[:3].lower())
        if not wait_until(lambda: [t[4] for t in self.tiles()] == [FILTERED_SCENE], timeout=10):
            self.shot_to(name + "-not-filtered")
            raise RuntimeError("%s: the filter does not leave %s alone" % (name, FILTERED_SCENE))

    def quit_by_keys(self):
        """Ctrl+Q, as a user quits; again if the host did not take it. The
        exit status, checked by the host's process (UncleanExit)."""
        if not self.args.websocket_at_exit:
            self.ws.close()
        for attempt in range(3):
            self.keys("ctrl+q")
            status = self.process.wait_exit(30)
            if status is not None:
                return status
            print("note: Ctrl+Q did not reach the host (attempt %d)" % (attempt + 1), flush=True)
        return None

    def run_all(self):
        busy = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(self.args.busy)]
        try:
            for round_ in range(self.args.rounds):
                for state in self.args.states:
                    self.run_state(state, round_)
        finally:
            for process in busy:
                process.kill()
                process.wait()

    def report(self):
        """Every start's outcome; 0 when each exit was clean or, without the
        module, unclean only by the host's own fault."""
        clean = sum(1 for _, what in self.outcomes if what == "clean")
        own = sum(1 for _, what in self.outcomes if what.startswith("the host's own"))
        print("exit test: %d of %d exits clean, %d unclean by the host's own fault" % (clean, len(self.outcomes), own),
              flush=True)
        for name, what in self.outcomes:
            if what != "clean":
                print("  %s: %s" % (name, what), flush=True)
        return 0 if clean + own == len(self.outcomes) else 1


class X11Exit(ExitRun, RealObsTest):
    def __init__(self, args):
        RealObsTest.__init__(self, args)
        ExitRun.__init__(self, args)

    def run(self):
        with self.session(self.args.artifacts):
            self.run_all()
        return self.report()

    def start(self, name):
        self.obs = ObsUnderTest(self, name=name)
        self.ws, self.process = self.obs.ws, self.obs.process

    def shot(self):
        return self.desktop.shot()

    def shot_to(self, name):
        self.desktop.shot(name)

    def scroll(self, x, y, notches):
        self.desktop.xdotool("mousemove", x, y)
        time.sleep(0.2)
        for _ in range(notches):
            self.desktop.xdotool("click", 5)
            time.sleep(0.1)


class WaylandExit(ExitRun, WaylandTest):
    def __init__(self, args):
        WaylandTest.__init__(self, args)
        ExitRun.__init__(self, args)

    def run(self):
        status = self.in_compositor(self.run_all)
        return status if status == 77 else self.report()

    def start(self, name):
        self.start_host(name)

    def shot(self):
        return self.desktop.shot()

    def shot_to(self, name):
        self.desktop.shot(name)

    def scroll(self, x, y, notches):
        self.desktop.scroll(x, y, True, notches)


def main():
    parser = host_arguments(__doc__)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--wayland", action="store_true", help="the host as a Wayland client, not under X11")
    parser.add_argument("--states", default=",".join(MODULE_STATES), help="of: %s" % ", ".join(STATES))
    parser.add_argument("--rounds", type=int, default=1, help="times over the states")
    # For runs by hand that look for what makes an unclean exit more likely.
    parser.add_argument("--busy", type=int, default=0, help="processes that keep the test's processors busy")
    parser.add_argument("--websocket-at-exit", action="store_true", help="the websocket client stays connected")
    parser.add_argument("--linger", type=float, default=0, help="seconds between the panel's state and the quit")
    args = parser.parse_args()
    args.states = args.states.split(",")
    unknown = [s for s in args.states if s not in STATES]
    if unknown:
        parser.error("unknown states: %s" % ", ".join(unknown))
    # A stopped run still ends the host and its display server.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    ready = prepare(args)
    if ready is not None:
        return ready
    # Other real-host runs may go on at the same time in the same root.
    private_runtime_folders(args.root)
    test = (WaylandExit if args.wayland else X11Exit)(args)
    status = run_reporting(test)
    if status == 77:
        return status
    print("real OBS exit test: %s; artefacts in %s" % ("passed" if status == 0 else "FAILED", args.artifacts))
    return status


if __name__ == "__main__":
    sys.exit(main())
