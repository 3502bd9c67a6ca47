#!/usr/bin/env python3
"""The real vantelo.so in the real OBS Studio as a native Wayland client of a
headless compositor (sway) in the same cached root as the X11 run: the mouse
through the compositor's seat, keys through a virtual keyboard, the host's
state through its websocket plug-in, and what the panel shows read from the
compositor's screenshots. The tiles' pictures, and the single preview, are
found by their colours, not as windows.

Exit status 0 when every check passes, 1 when one fails, 77 (with one line
"SKIP real OBS: ...") when the root cannot be made or the compositor cannot
start."""

import os
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from obs_session import (COLLECTION, ObsConfig, ObsProcess, ObsRoot, host_arguments, prepare,  # noqa: E402
                         private_runtime_folders)
from real_obs_test import (DOCK_ENTRIES, EXTRA_SCENE, HOST_LEFTOVERS, MODE_ALL, MODE_PROGRAM, SCENES, Checks, Panel,  # noqa: E402
                           check_drop, drag_path, drop_marker_points, drop_point, dropped, leftovers, marker_shown,
                           multiview_scenes, near, sample, settled, wait_until)
from scene_checks import (PngPicture, hidden_scenes, panel_entry_keys, saved_collection, saved_scene,  # noqa: E402
                          saved_screenshot, screenshots, shown_in_multiview, tile_entry_keys, user_setting)
from wayland_session import SIZE, CompositorUnavailable, Sway, WaylandDesktop  # noqa: E402
from websocket import ObsWebSocket  # noqa: E402

# Scenes added for scrolling, beyond SCENES and EXTRA_SCENE.
MORE_SCENES = [("Lime", (120, 200, 40)), ("Rose", (230, 120, 170)), ("Navy", (20, 40, 110))]
TOGGLES = 10


# From the top of the grid's view to the first tile's picture: the grid's
# margin, the tile's frame and its margin.
VIEW_ABOVE_PICTURE = 2 + 2 + 5

# The host's titles of the windows it opens for a scene (its en-US texts).
PROJECTOR_TITLE = "Projector - Scene: %s"
FILTERS_TITLE = "Filters for '%s'"
# A tile's menu (its own entries, then the panel's) is taller than this on
# the screen; the panel's menu alone, or what a press or the pointer lights on
# a tile, is not.
MENU_HEIGHT = 300
# Click Behavior's submenu opens with its first entry lit; its entries as
# the user's configuration keeps them, by the Down presses that reach them.
CLICK_BEHAVIOUR = panel_entry_keys("click_behaviour") + ["Right"]
CLICK_SWITCHES, CLICK_LOCKED = ("Click", 0), ("Locked", 2)
RENAMED = "Dusk"


class WaylandTest:
    def __init__(self, args):
        self.args = args
        self.checks = Checks()
        self.colours = dict(SCENES)
        self.splitter_offset = None  # where the splitter right of the docks was found, left of the host's picture
        self.moved_on_air = []  # the tile menus' entries that changed program or preview, and how
        self.hidden_scene = None  # the scene hidden in the panel from its tile's menu
        os.makedirs(args.artifacts, exist_ok=True)

    def check(self, *a):
        return self.checks.check(*a)

    # --- the screen ---------------------------------------------------------------

    def tiles(self, picture=None):
        """The tiles' pictures in view as (x, y, w, h, scene), row by row."""
        return (picture or self.desktop.shot()).scene_pictures(self.colours, self.dock_right)

    def single_preview(self):
        """The scene of the one preview wider than any tile, or None."""
        wide = [t for t in self.tiles() if t[2] > self.tile_width + 20]
        narrow = [t for t in self.tiles() if t[2] <= self.tile_width + 20]
        return wide[0][4] if len(wide) == 1 and not narrow else None

    def popup(self, at, timeout=4.0):
        """Clicks `at` and returns the bounding box of what opened, or None."""
        before = self.desktop.shot()
        self.desktop.click(*at)
        return self.desktop.change(before, timeout)

    def escape_to(self, before):
        """Escape until no popup is left: what still differs from `before` is
        no taller than a highlighted entry or a focused box."""
        for _ in range(3):
            self.desktop.keys("Escape")
            time.sleep(0.5)
            box = self.desktop.change(before, timeout=0)
            if not box or box[3] - box[1] < 40:
                return
        self.desktop.shot("popup-stays")
        raise RuntimeError("a popup did not close: %s" % (box,))

    def scene_colours(self):
        """The colours of the scenes on screen, by name."""
        return self.colours

    def colour(self, scene):
        return self.colours[scene]

    settled = staticmethod(settled)

    def settled_pictures(self):
        """The dock's pictures once two screenshots in a row agree."""
        return self.settled(self.known_pictures) or [(0, 0, 0, 0, None)]

    def known_pictures(self, picture=None):
        """Pictures of the known colours in the dock, as (x, y, w, h, colour),
        row by row."""
        picture = picture or self.desktop.shot()
        found = []
        colours = set(self.scene_colours().values())
        regions = picture.regions_of(colours, step=3)
        for colour in colours:
            for left, top, right, bottom in regions[tuple(colour)]:
                w, h = right - left + 3, bottom - top + 3
                # Wholly left of the dock's edge, as the X11 run's displays.
                if left + w <= self.dock_right and w >= 40 and h >= 12:
                    found.append((left, top, w, h, colour))
        return sorted(found, key=lambda t: (t[1] // 20, t[0]))

    def host_picture_left(self):
        """The left edge of the host's largest picture of the program scene."""
        regions = self.desktop.shot().regions(self.colour(self.ws.program()), step=3)
        return max(regions, key=lambda b: (b[2] - b[0]) * (b[3] - b[1]))[0] if regions else None

    def widen_dock(self, width=470, again=1, first=True):
        """Drags the splitter right of the docks to `width`. Its place is found
        by trying, between the first tile's right edge and the host's canvas,
        low in the window, where a press lands in the Sources list or on the
        splitter, never on a tile or in the canvas; where it was found before
        is tried first, as the host lays its window out alike at each start.
        Under load the splitter can stop short of where the drag let go,
        leaving room for fewer tiles than the run expects: then it is dragged
        `again` more times, as far as it is found."""
        # Read once the window is laid out: a picture still moving could put
        # the edge right of `width` and leave the dock narrow.
        left = self.settled(self.host_picture_left)
        # The host's picture starts right of the dock's edge, wherever the drag
        # left it: the panel's pictures end left of it.
        self.dock_right = left - 4
        if left > width - 20:
            return
        tiles = self.known_pictures()
        start = max(t[0] + t[2] for t in tiles) + 4 if tiles else left // 2
        x0, y0, w, h = self.desktop.main_window()
        y = y0 + h * 3 // 4
        # A wider dock leaves the picture narrower bars: the splitter comes closer to it.
        places = list(range(start, left - 4 if first else left, 2 if first else 1))
        if first and self.splitter_offset is not None:
            places.insert(0, left - self.splitter_offset)
        for x in places:
            self.desktop.drag(x, y, width)
            if wait_until(lambda: (self.host_picture_left() or 0) > left + (40 if first else 4), timeout=1.5):
                if first:
                    self.splitter_offset = left - x
                if again:
                    self.widen_dock(width, again - 1, first=False)
                else:
                    self.dock_right = self.settled(self.host_picture_left) - 4
                return
        if first:
            raise RuntimeError("the splitter right of the docks was not found")

    # --- the host -----------------------------------------------------------------

    def start_host(self, name="wayland"):
        env = dict(self.sway.environment(), DISPLAY=None, QT_QPA_PLATFORM="wayland")
        self.process = ObsProcess(self.root, None, self.args.preload, name=name, environment=env)
        if not self.process.wait_log(r"==== Startup complete", 180):
            raise RuntimeError("the host did not start:\n" + self.process.console()[-3000:])
        self.ws = ObsWebSocket(self.process.port, timeout=60)
        wait_until(lambda: self.desktop.main_window(), timeout=30)
        time.sleep(3)

    def program(self):
        return self.ws.program()

    def host_order(self):
        return self.ws.scene_order()

    def add_scene(self, name, colour):
        r, g, b = colour
        self.ws.call("CreateScene", sceneName=name)
        self.ws.call("CreateInput", sceneName=name, inputName=name + " colour", inputKind="color_source_v3",
                     inputSettings={"color": 0xFF000000 | (b << 16) | (g << 8) | r, "width": 1280, "height": 720})
        self.colours[name] = colour

    def locate_menus(self):
        x0, y0, w, h = self.desktop.main_window()
        entries = []
        for x in range(x0 + 8, x0 + 260, 12):
            before = self.desktop.shot()
            self.desktop.click(x, y0 + 12)
            box = self.desktop.change(before, timeout=1.5)
            if box and box[3] > y0 + 60:
                self.escape_to(before)
                if not entries or abs(entries[-1][1] - box[0]) > 12:
                    entries.append((x, box[0]))
            if len(entries) == 4:
                self.file_menu = (entries[0][0], y0 + 12)
                self.view_menu = (entries[2][0], y0 + 12)
                self.docks_menu = (entries[3][0], y0 + 12)
                return
        raise RuntimeError("the menu bar's entries were not found: %s" % entries)

    def view_mode(self, entry):
        """View > Scene List Mode > entry (0: list, 2: live preview), by keys."""
        for attempt in range(3):
            if self.popup(self.view_menu):
                break
        else:
            raise RuntimeError("the View menu did not open")
        time.sleep(0.5)
        self.desktop.keys("Down", "Down", "Down", "Right")
        time.sleep(0.8)
        self.desktop.keys(*(["Down"] * entry + ["Return"]))
        time.sleep(1.5)

    def toggle_dock(self, dock):
        """Docks > `dock`, by keys."""
        if not self.popup(self.docks_menu):
            raise RuntimeError("the Docks menu did not open")
        time.sleep(0.5)
        self.desktop.keys(*(["Down"] * DOCK_ENTRIES[dock] + ["Return"]))
        time.sleep(1)

    def locate_box(self, x, ys):
        """The first of the places (x, y) for y in `ys` where a click opens a
        popup taller than an entry, or None."""
        for y in ys:
            # The pointer first, so what it leaves (a button lit by hovering)
            # and what it comes to are in the picture compared with.
            self.desktop.move(x, y)
            time.sleep(0.3)
            before = self.desktop.shot()
            self.desktop.click(x, y)
            box = self.desktop.change(before, timeout=1.5)
            if box and box[3] - box[1] > 40:
                self.escape_to(before)
                return (x, y)
        return None

    def locate_mode_box(self, first=None):
        """The mode box sits above the grid: tried upwards from the first tile."""
        x, y = first[:2] if first else (self.tiles()[0][0], self.grid_top)
        self.mode_box = self.locate_box(x + 40, [y - dy for dy in range(16, 80, 4) if y > dy])
        return self.mode_box is not None

    def choose_mode(self, mode):
        self.choose_in_box(self.mode_box, "the mode box", mode)

    def choose_in_box(self, box, what, index):
        """Opens the combo box at `box` and picks its entry `index` by keys."""
        if not self.popup(box):
            self.check(False, "%s opens" % what)
            return
        time.sleep(0.4)
        self.desktop.keys(*(["Up"] * 8 + ["Down"] * index + ["Return"]))
        time.sleep(1)

    def quit(self):
        self.ws.close()
        status = None
        for attempt in range(3):
            if self.popup(self.file_menu):
                time.sleep(0.5)
                self.desktop.keys("Up", "Return")
            status = self.process.wait_exit(30)
            if status is not None:
                break
        return self.process.finish(status, 60)

    # --- the scenario ---------------------------------------------------------------

    def run(self):
        return self.in_compositor(self.scenario)

    def in_compositor(self, scenario):
        """Runs `scenario` with the compositor started in the root and the
        module installed; returns the exit status (77: no compositor)."""
        a = self.args
        with ObsRoot(a.root, os.path.join(a.artifacts, "run")) as root:
            self.root = root
            try:
                self.sway = Sway(root, os.path.join(a.artifacts, "sway.log"))
            except CompositorUnavailable as e:
                print("SKIP real OBS: the Wayland compositor cannot start here (%s)" % e, flush=True)
                return 77
            try:
                self.desktop = WaylandDesktop(self.sway, a.artifacts)
                self.process = None
                config = ObsConfig(root, SCENES, SCENES[0][0])
                config.write()
                config.install_module(a.module, a.data)
                self.config = config
                scenario()
            finally:
                if getattr(self, "process", None):
                    self.process.kill()
                self.sway.stop()
        return 0 if not self.checks.failures else 1

    def scenario(self):
        self.start_host()
        log = self.process.log_text()
        self.check("Platform: Wayland" in log, "the host runs as a Wayland client")
        line = "[Vantelo] %s integrated with the Scenes panel" % self.args.version
        self.check(line in log, "the module logs '%s'" % line)
        self.locate_menus()
        self.view_mode(2)
        picture = self.desktop.shot("wayland-grid")
        host_preview = max(picture.regions(self.colours[self.program()], step=3),
                           key=lambda b: (b[2] - b[0]) * (b[3] - b[1]))
        self.dock_right = host_preview[0] - 4
        tiles = self.tiles(picture)
        # The narrow dock shows one tile whole and the next in part.
        self.check(len(tiles) >= 1, "the grid shows the tiles in view, live", "%d tiles" % len(tiles))
        if not tiles:
            raise RuntimeError("no grid")
        self.tile_width, self.tile_height = tiles[0][2], tiles[0][3]
        self.grid_top = min(t[1] for t in tiles)
        order = self.host_order()
        self.check([t[4] for t in tiles] == order[:len(tiles)], "the tiles show the scenes in host order",
                   "seen %s, host %s" % ([t[4] for t in tiles], order))
        self.check_marks("grid")
        target = self.scroll_to_next(tiles[0])
        self.desktop.click(target[0] + target[2] // 2, target[1] + target[3] // 2)
        self.check(wait_until(lambda: self.program() == target[4]), "a click on a tile switches the program",
                   "program %s" % self.program())
        self.check_marks("after the click")
        if not self.locate_mode_box():
            raise RuntimeError("the mode box was not found")
        self.check_scrolling()
        self.check_toggles()
        self.check_collection_switch()
        self.check_filter()
        self.check_f2()
        self.check_tile_menu()
        dragged = self.check_drag_reorder()
        self.check(not self.moved_on_air, "no tile menu's entry but a switching one changes program or preview",
                   "; ".join(self.moved_on_air))
        self.check_quit("")
        if dragged:
            self.check_restart(dragged)

    def check_quit(self, what):
        """Quits the host: nothing left at exit but the host's own, status 0."""
        status = self.quit()
        left = leftovers(self.process.console())
        own = HOST_LEFTOVERS | {n + " colour" for n, _ in MORE_SCENES + [EXTRA_SCENE]}
        self.check(left <= own, "%sno source is left at exit but the host's own" % what, "left %s" % sorted(left))
        self.check(status == 0 or (left and left <= own), "%sthe host quits with status 0" % what,
                   "status %s" % status)

    def marks(self):
        """(scene, mark wanted, mark shown) of each tile in view."""
        picture = self.desktop.shot()
        program = self.program()
        return [(t[4], "program" if t[4] == program else None, Panel.mark(None, picture, t))
                for t in self.tiles(picture)]

    def check_marks(self, what):
        # The panel redraws its marks a moment after the host has switched.
        def settled():
            marks = self.marks()
            return marks if all(want == got for _, want, got in marks) else None

        for scene, want, got in wait_until(settled, timeout=5) or self.marks():
            self.check(got == want, "%s: tile %s is marked %s" % (what, scene, want or "neither"), "got %s" % got)

    def scroll_to_next(self, first):
        """Scrolls the grid a notch at a time until a tile other than `first`
        is in view, whole or in part; returns that tile."""
        x, y = first[0] + first[2] // 2, first[1] + first[3] // 2
        for _ in range(12):
            others = [t for t in self.tiles() if t[4] != first[4]]
            if others:
                return others[0]
            self.desktop.scroll(x, y, True, 1)
            time.sleep(0.5)
        raise RuntimeError("no second tile came into view")

    def tiles_in_place(self, what):
        """Every tile's picture has its full size or is cut by the view's
        edge, lies inside the view, and overlaps no other; returns them."""
        tiles = self.tiles(self.desktop.shot())
        bottom = self.desktop.main_window()[1] + self.desktop.main_window()[3]
        bad = []
        for i, (x, y, w, h, name) in enumerate(tiles):
            if w > self.tile_width + 3 or h > self.tile_height + 3:
                bad.append("%s is %dx%d" % (name, w, h))
            # The view starts a tile's frame and margins above the first picture.
            if y < self.grid_top - VIEW_ABOVE_PICTURE - 3 or y + h > bottom:
                bad.append("%s at y %d..%d outside the view" % (name, y, y + h))
            for other in tiles[i + 1:]:
                if x < other[0] + other[2] and other[0] < x + w and y < other[1] + other[3] and other[1] < y + h:
                    bad.append("%s overlaps %s" % (name, other[4]))
        self.check(not bad, "%s: every tile's picture inside its tile and the view" % what,
                   "; ".join(bad) or "%d tiles" % len(tiles))
        return tiles

    def check_scrolling(self):
        for name, colour in [EXTRA_SCENE] + MORE_SCENES:
            self.add_scene(name, colour)
        time.sleep(2)
        x, y = self.dock_right // 2, self.grid_top + 40
        self.desktop.scroll(x, y, False, 12)
        time.sleep(1)
        self.tiles_in_place("scrolled to the top")
        # Notch by notch the grid moves by pixels, and the tiles it cuts show
        # in part, clipped to the view as any widget: it always shows tiles.
        empty = []
        for notch in range(1, 9):
            self.desktop.scroll(x, y, True, 1)
            time.sleep(1)
            if not self.tiles_in_place("scrolled down %d notches" % notch):
                empty.append(notch)
        self.check(not empty, "after every notch down the grid shows tiles", "none after notches %s" % empty)
        self.desktop.scroll(x, y, True, 12)
        time.sleep(1)
        after = [t[4] for t in self.tiles()]
        self.check(after and after[-1] == self.host_order()[-1], "scrolled down, the last scene's tile is in view",
                   "seen %s" % after)
        self.desktop.shot("wayland-scrolled")
        for step in range(1, 4):
            self.desktop.scroll(x, y, False, 12)
            time.sleep(1)
            self.tiles_in_place("scrolled up %d" % step)
        first = self.tiles()
        self.check(first and first[0][4] == self.host_order()[0] and abs(first[0][1] - self.grid_top) <= 3,
                   "scrolled back up, the first tile is at the top of the view")
        for name, _ in [EXTRA_SCENE] + MORE_SCENES:
            self.ws.call("RemoveScene", sceneName=name)
            del self.colours[name]
        time.sleep(2)

    def check_toggles(self):
        """Hides and shows every surface many times: grid and single preview,
        live view and list."""
        failed = []
        for i in range(TOGGLES):
            self.choose_mode(MODE_PROGRAM)
            shown = wait_until(self.single_preview, timeout=6)
            if shown != self.program():
                failed.append("single %d: %s" % (i, shown))
            self.choose_mode(MODE_ALL)
            if not wait_until(self.tiles, timeout=6):
                failed.append("grid %d" % i)
            # A display kept on the hidden preview's surface can hold the host's graphics thread.
            live = self.process.display_census()[0]
            if live:
                failed.append("grid %d: %d of the panel's displays kept" % (i, live))
        self.check(not failed, "grid and single preview, %d times each way" % TOGGLES, "; ".join(failed))
        failed = []
        for i in range(TOGGLES):
            self.view_mode(0)
            if not wait_until(lambda: not self.tiles(), timeout=6):
                failed.append("list %d" % i)
            self.view_mode(2)
            if not wait_until(self.tiles, timeout=6):
                failed.append("live %d" % i)
        self.check(not failed, "live view and list, %d times each way" % TOGGLES, "; ".join(failed))
        self.check(self.process.process.poll() is None, "the host is still running after the toggles")
        self.check_marks("after the toggles")

    def check_collection_switch(self):
        self.ws.call("CreateSceneCollection", sceneCollectionName="Second")
        wait_until(lambda: self.ws.call("GetSceneCollectionList")["currentSceneCollectionName"] == "Second", 30)
        time.sleep(2)
        self.ws.call("SetCurrentSceneCollection", sceneCollectionName=COLLECTION)
        wait_until(lambda: self.ws.call("GetSceneCollectionList")["currentSceneCollectionName"] == COLLECTION, 30)
        shown = wait_until(self.tiles, timeout=15) or []
        order = self.host_order()
        self.check(shown and [t[4] for t in shown] == order[order.index(shown[0][4]):][:len(shown)],
                   "after a collection switch and back, the grid shows the scenes again",
                   "seen %s" % [t[4] for t in shown])
        self.desktop.shot("wayland-collection")

    def check_filter(self):
        """A click on a tile takes the keyboard into the grid; three letters
        of another scene's name leave only its tile, Return puts it on
        program, Escape brings every tile back."""
        tile = self.tiles()[0]
        self.ws.call("SetCurrentProgramScene", sceneName=tile[4])
        self.desktop.click(tile[0] + tile[2] // 2, tile[1] + tile[3] // 2)
        time.sleep(1)
        target = SCENES[2][0]
        self.desktop.type_text(target[1:4].lower())
        only = wait_until(lambda: (lambda t: t if [s[4] for s in t] == [target] else None)(self.tiles()), timeout=6)
        self.desktop.shot("wayland-filter")
        self.check(only is not None, "three letters typed into the grid leave only that scene's tile",
                   "seen %s" % [t[4] for t in self.tiles()])
        self.desktop.keys("Return")
        self.check(wait_until(lambda: self.program() == target, timeout=6), "Return puts that scene on program",
                   "program %s" % self.program())
        self.desktop.keys("Escape")
        time.sleep(1)
        self.desktop.scroll(self.dock_right // 2, self.grid_top + 40, False, 12)
        first = wait_until(lambda: (lambda t: t if t and t[0][4] == self.host_order()[0] else None)(self.tiles()),
                           timeout=6)
        self.check(first is not None, "Escape brings every tile back, from the first scene on",
                   "seen %s" % [t[4] for t in self.tiles()])

    # --- drag to reorder ------------------------------------------------------------

    def multiview_window(self):
        """The host's Multiview projector, floating, as (x, y, width, height), or None."""
        return self.desktop.window(lambda node: node.get("type") == "floating_con"
                                   and "Multiview" in (node.get("name") or ""))

    def open_multiview(self):
        """View > Open Multiview > New window, by keys: the View menu's last
        entry (under Wayland the host has no Always On Top after it), whose
        submenu lists each screen, then a new window. Returns the projector's
        window once shown, or None."""
        for attempt in range(3):
            if self.popup(self.view_menu):
                break
        else:
            return None
        time.sleep(0.5)
        self.desktop.keys("Up", "Right")
        time.sleep(0.8)
        self.desktop.keys("Down", "Return")
        return wait_until(self.multiview_window, timeout=10)

    def multiview_order(self, window):
        """The scenes of the Multiview's cells in their order, read from the screen."""
        return multiview_scenes(self.sway.screenshot(window), self.colours)

    def close_multiview(self):
        """Escape in the projector, given the keyboard as a user does, by the compositor."""
        self.sway.swaymsg('[title="Multiview"]', "focus")
        time.sleep(0.3)
        self.desktop.keys("Escape")
        self.check(wait_until(lambda: self.multiview_window() is None, timeout=5), "Escape closes the Multiview")

    def marker_pixels(self, points):
        """The screen's pixels at `points`, from one picture of the part they span."""
        left, top = min(x for x, _ in points), min(y for _, y in points)
        part = self.sway.screenshot((left, top, max(x for x, _ in points) - left + 1,
                                     max(y for _, y in points) - top + 1))
        return [part.pixel(x - left, y - top) for x, y in points]

    def check_drag_reorder(self):
        """The host's Multiview open, the grid in one column at its top: the
        second tile dragged onto the upper part of the first's picture, so that
        it goes above it, without a switch of the program scene. The
        host's list, the grid and the Multiview take the new order. Returns
        it, or None."""
        self.desktop.scroll(self.dock_right // 2, self.grid_top + 40, False, 12)
        program = SCENES[0][0]
        self.ws.call("SetCurrentProgramScene", sceneName=program)
        self.check_marks("before the drag")
        order = self.host_order()
        multiview = self.open_multiview()
        self.check(multiview is not None, "View > Open Multiview > New window opens the host's Multiview")
        try:
            if multiview:
                self.check(wait_until(lambda: self.multiview_order(multiview) == order),
                           "the Multiview shows the scenes in host order",
                           "shows %s, host order %s" % (self.multiview_order(multiview), order))
            picture = self.desktop.shot()
            tiles = self.tiles(picture)
            if len(tiles) < 2 or [t[4] for t in tiles[:2]] != order[:2]:
                self.check(False, "before the drag the first two tiles are in view",
                           "seen %s, host order %s" % ([t[4] for t in tiles], order))
                return None
            moved, onto = tiles[1], tiles[0]
            want = dropped(order, moved[4], onto[4])
            # The picture's tile as the shared helpers take it: its colour last.
            target = onto[:4] + (self.colours[onto[4]],)
            points = drop_marker_points(picture, target, before=True, across=True)
            baseline = [picture.pixel(x, y) for x, y in points]
            seen = []

            def held():
                seen.append(bool(wait_until(lambda: marker_shown(self.marker_pixels(points), baseline), timeout=3)))

            start = (moved[0] + moved[2] // 2, moved[1] + moved[3] // 2)
            self.desktop.drag_along([start] + drag_path(start, drop_point(target, before=True)), held)
            self.check(seen[0], "a tile dragged past the drag distance shows the drop marker in the gap where it goes")
            check_drop(self.check, want, self.host_order, lambda: [t[4] for t in self.tiles()],
                       lambda: (self.program(), self.ws.preview()), (program, None),
                       multiview and (lambda: self.multiview_order(multiview)))
            self.desktop.shot("wayland-dragged")
            self.check_marks("after the drop")
            if multiview:
                self.check_multiview_entry(multiview, want, program)
            self.check_hide(program)
            return want
        finally:
            if multiview:
                self.close_multiview()

    def check_restart(self, dragged):
        """The host started again keeps the order of the drop, in its list and
        in the grid, and the scene hidden in the panel stays hidden."""
        self.start_host(name="wayland-restart")
        self.check(self.host_order() == dragged, "after a restart the host's list keeps the dropped order",
                   "host order %s, want %s" % (self.host_order(), dragged))
        shown = [s for s in dragged if s != self.hidden_scene]
        seen = []

        def grid_follows():
            seen[:] = [t[4] for t in self.tiles()]
            return len(seen) >= 2 and seen == shown[: len(seen)]

        self.check(wait_until(grid_follows, timeout=15), "after a restart the grid shows the dropped order%s"
                   % (", the hidden scene left out" if self.hidden_scene else ""), "seen %s, want %s" % (seen, shown))
        self.check_quit("restart: ")

    def check_f2(self):
        tile = self.tiles()[0]
        program = tile[4]
        self.ws.call("SetCurrentProgramScene", sceneName=program)
        self.desktop.click(tile[0] + tile[2] // 2, tile[1] + tile[3] // 2)
        time.sleep(1)
        self.desktop.keys("F2")
        time.sleep(1.5)
        self.desktop.keys("ctrl+a")
        self.desktop.type_text("Fresh")
        self.desktop.keys("Return")
        renamed = wait_until(lambda: "Fresh" in self.host_order(), timeout=6)
        self.check(renamed and program not in self.host_order(), "F2 in the panel renames the current scene",
                   "scenes %s" % self.host_order())
        if renamed:
            self.ws.call("SetSceneName", sceneName="Fresh", newSceneName=program)
        self.view_mode(2)
        self.check(bool(wait_until(self.tiles, timeout=6)), "the live-preview entry brings the grid back")

    # --- a tile's own menu ------------------------------------------------------------

    def on_air(self):
        """(program, preview), from one answer of the host."""
        return self.ws.scenes()[1:]

    def entry_keys(self, entry):
        """The Down presses that light one of a tile's own entries in its menu
        just opened (scene_checks.TILE_ENTRIES)."""
        return tile_entry_keys(entry, self.ws.call("GetStudioModeEnabled")["studioModeEnabled"])

    def column(self):
        """The grid's tiles in view: the pictures in its one column, not the
        host's, which studio mode brings left of the dock's former edge."""
        return [t for t in self.tiles() if abs(t[0] - self.column_x) <= 6]

    def open_tile_menu(self, tile=None):
        """Opens a tile's own menu: a right-click on `tile`'s picture, or with
        None the Menu key on the keyboard's tile. Returns the screen as it
        was just before, once the menu shows on it (self.menu_box), or None."""
        if tile:
            # The pointer first, so that what it lights is in the picture compared with.
            self.desktop.move(*centre(tile))
        before = self.desktop.steady_shot()
        if tile:
            self.desktop.right_click(*centre(tile))
        else:
            self.desktop.keys("Menu")

        seen = []

        def shown():
            seen[:] = [self.desktop.change(before, timeout=0)]
            return seen[0] if seen[0] and seen[0][3] - seen[0][1] > MENU_HEIGHT else None

        self.menu_box = wait_until(shown, timeout=5)
        if not self.menu_box:
            self.desktop.shot("tile-menu-missing")
            self.menu_change = seen[0]
        return before if self.menu_box else None

    def menu_gone(self, before):
        """Whether the menu's box shows again, all but a little, what it
        showed before the menu opened (`before`)."""
        return changed(before, self.desktop.shot(), box_points(self.menu_box, 8)) <= 0.1

    def choose(self, what, tile, keys, done, timeout=8, switching=False):
        """Opens a tile's menu (open_tile_menu), presses `keys` in it and
        waits for `done()`; returns its last value, or None when the menu did
        not open. A change of program or preview is noted in moved_on_air,
        unless the entry is a switching one."""
        before = self.on_air()
        self.menu_before = self.open_tile_menu(tile)
        if not self.check(self.menu_before is not None, "%s: %s opens the tile's menu"
                          % (what, "a right-click on the tile" if tile else "the Menu key"),
                          "" if self.menu_before else "what changed on the screen: %s" % (self.menu_change,)):
            # Whatever opened instead is closed, for the checks that follow.
            self.desktop.keys("Escape")
            return None
        self.desktop.keys(*keys)
        result = wait_until(done, timeout)
        after = self.on_air()
        if after != before and not switching:
            self.moved_on_air.append("%s: program and preview %s, before %s" % (what, after, before))
        return result

    def check_tile_menu(self):
        """A tile's own menu through right-clicks and the Menu key: the
        scene's windowed projector, a screenshot, its filters, a rename, and
        the click behaviour locked and unlocked."""
        tiles = self.tiles()
        if len(tiles) < 2:
            self.check(False, "two tiles are in view for the tile menu", "seen %s" % [t[4] for t in tiles])
            return
        self.column_x = tiles[0][0]
        program = self.program()
        self.check_projector(next(t for t in tiles if t[4] != program))
        self.check_filters(tiles[0])
        self.check_rename(tiles[0])
        # The Menu key scrolls the keyboard's tile into view: the tiles are read again after it.
        self.check_screenshot(tiles[0], tiles[1])
        self.check_click_locked()

    def check_projector(self, tile):
        scene = tile[4]
        title = PROJECTOR_TITLE % scene
        window = self.choose("Open projector", tile, self.entry_keys("projector") + ["Right", "Down", "Return"],
                             lambda: self.desktop.titled(title))
        self.check(bool(window) and window[2] < SIZE[0] and window[3] < SIZE[1], "a tile's menu: Open projector > "
                   "Windowed projector opens the host's windowed projector of its scene",
                   "window %s; windows %s" % (window, self.desktop.window_names()))
        if not window:
            return
        x, y = window[2] // 2, window[3] // 2
        self.check(bool(wait_until(lambda: near(sample(self.sway.screenshot(window), x, y), self.colours[scene]),
                                   timeout=5)), "the projector shows the scene")
        self.check(self.desktop.close_titled(title), "Escape closes the projector")

    def check_screenshot(self, first, second):
        """A click on the first tile gives the grid the keyboard, Down makes
        the second the keyboard's tile, and the Menu key opens its menu:
        Screenshot writes a PNG of that scene where the host writes its
        screenshots."""
        self.desktop.click(*centre(first))
        self.desktop.keys("Down")
        before = screenshots(self.root)
        path = self.choose("Screenshot", None, self.entry_keys("screenshot") + ["Return"],
                           lambda: saved_screenshot(self.root, before, self.process.log_text()), timeout=10)
        self.check(path is not None, "a tile's menu: Screenshot saves a PNG where the host writes screenshots",
                   "files %s, before %s" % (screenshots(self.root), before))
        if path:
            picture = PngPicture(path)
            colour = picture.pixel(picture.width // 2, picture.height // 4)
            self.check(near(colour, self.colours[second[4]], 8), "the screenshot shows the keyboard's tile's scene",
                       "colour %s, %s's %s" % (colour, second[4], self.colours[second[4]]))

    def check_filters(self, tile):
        title = FILTERS_TITLE % tile[4]
        window = self.choose("Filters", tile, self.entry_keys("filters") + ["Return"],
                             lambda: self.desktop.titled(title))
        self.check(window is not None, "a tile's menu: Filters opens the host's filters dialog of its scene",
                   "windows %s" % self.desktop.window_names())
        if window:
            self.check(self.desktop.close_titled(title), "Escape closes the filters dialog")

    def check_rename(self, tile):
        """Rename opens an editor over the tile's name, the name selected: a
        new name typed, Enter, and the host's list and its saved collection
        have it. The scene gets its name back through the websocket."""
        old = tile[4]
        x, y, w, h = tile[:4]
        # The name's line, below the picture and the state line.
        line = box_points((x, y + h + 20, x + w, y + h + 50), 3)
        seen = []

        def editing():
            now = self.desktop.shot()
            seen[:] = [changed(self.menu_before, now, box_points(self.menu_box, 8)),
                       changed(self.menu_before, now, line)]
            # The menu gone, and the editor drawn over the name.
            return seen[0] <= 0.1 and seen[1] >= 0.1

        editor = self.choose("Rename", tile, self.entry_keys("rename") + ["Return"], editing)
        self.desktop.shot("wayland-rename")
        if self.menu_before and not editor:
            self.menu_before.save_png(os.path.join(self.args.artifacts, "wayland-rename-before.png"))
        if not self.check(bool(editor), "a tile's menu: Rename opens an editor over the tile's name",
                          "changed: %.2f of the menu's box %s, %.2f of the name's line"
                          % (seen[0], self.menu_box, seen[1])):
            return
        order = self.host_order()
        self.desktop.type_text(RENAMED)
        self.desktop.keys("Return")
        want = [RENAMED if n == old else n for n in order]
        renamed = wait_until(lambda: self.host_order() == want, timeout=6)
        self.check(renamed, "the name typed and Enter rename the scene in the host's list",
                   "scenes %s, want %s" % (self.host_order(), want))
        saved = wait_until(lambda: (lambda c: saved_scene(c, RENAMED) and not saved_scene(c, old))(
            saved_collection(self.root)), timeout=8)
        self.check(bool(saved), "the host saves the collection with the new name")
        # Whatever it is called now, the scene gets its name back for the checks that follow.
        now = self.host_order()[order.index(old)]
        if now != old:
            self.ws.call("SetSceneName", sceneName=now, newSceneName=old)
            wait_until(lambda: self.host_order() == order)

    def click_action(self):
        return user_setting(self.root, "Vantelo", "ClickAction")

    def check_click_locked(self):
        """Click Behavior > Switching locked, from the panel's entries in a
        tile's menu: a click on a tile then changes neither program, outside
        studio mode, nor preview, in it; "A click switches" brings clicks
        back. The menu that follows each locked click has seen it: each
        input is handled in turn."""
        tiles = self.column()
        program = self.program()
        locked = self.choose("Click Behavior > Switching locked", tiles[0],
                             CLICK_BEHAVIOUR + ["Down"] * CLICK_LOCKED[1] + ["Return"],
                             lambda: self.click_action() == CLICK_LOCKED[0])
        self.check(locked, "a tile's menu: Click Behavior > Switching locked is kept in the user's settings",
                   "ClickAction %s" % self.click_action())
        # The lock's mark above the grid takes the tiles down.
        moved = wait_until(lambda: (lambda t: t if t and t[0][1] > tiles[0][1] + 4 else None)(self.column()), 5)
        marked = self.check(bool(moved), "with switching locked a mark shows above the grid",
                            "tiles %s" % self.column())
        moved = moved or tiles
        target = next(t for t in moved if t[4] != program)
        self.desktop.click(*centre(target))
        before = self.open_tile_menu(moved[0])
        seen = self.on_air() if before else "not read: no tile's menu opened after the click"
        self.check(seen == (program, None), "with switching locked a click on a tile changes nothing",
                   "program and preview %s, before %s" % (seen, (program, None)))
        # Escape closes the menu; what opened instead, if anything, too.
        self.desktop.keys("Escape")
        if before:
            wait_until(lambda: self.menu_gone(before), timeout=5)
        self.ws.call("SetStudioModeEnabled", studioModeEnabled=True)
        wait_until(lambda: self.ws.preview() is not None, timeout=10)
        on_air = self.on_air()
        target = next(t for t in moved if t[4] not in on_air)
        self.desktop.click(*centre(target))
        opened = self.open_tile_menu(moved[0])
        seen = self.on_air() if opened else "not read: no tile's menu opened after the click"
        self.check(seen == on_air, "in studio mode, with switching locked a click on a tile changes neither program "
                   "nor preview", "program and preview %s, before %s" % (seen, on_air))
        if not opened:
            self.desktop.keys("Escape")
        else:
            self.desktop.keys(*CLICK_BEHAVIOUR + ["Down"] * CLICK_SWITCHES[1] + ["Return"])
            self.check(bool(wait_until(lambda: self.click_action() == CLICK_SWITCHES[0], timeout=5)),
                       "Click Behavior > A click switches is kept in the user's settings",
                       "ClickAction %s" % self.click_action())
        if marked:
            back = wait_until(lambda: (lambda t: t if t and abs(t[0][1] - tiles[0][1]) <= 3 else None)(self.column()),
                              5)
            self.check(bool(back), "switching unlocked, the lock's mark goes", "tiles %s" % self.column())
        self.desktop.click(*centre(target))
        self.check(wait_until(lambda: self.ws.preview() == target[4], timeout=5),
                   "switching unlocked, a click on a tile sets the preview", "preview %s" % self.ws.preview())
        other = next(t for t in tiles if t[4] != self.ws.preview())
        chosen = self.choose("Set as preview", other, ["Down", "Return"],
                             lambda: self.ws.preview() == other[4], switching=True)
        self.check(chosen, "a tile's menu: Set as preview sets its scene as the preview",
                   "program and preview %s" % (self.on_air(),))
        self.ws.call("SetStudioModeEnabled", studioModeEnabled=False)
        wait_until(lambda: self.ws.preview() is None, timeout=10)

    def check_multiview_entry(self, multiview, order, program):
        """Show in Multiview off in a tile's menu: the host's Multiview
        leaves the scene out at once, and the collection the host saves has
        the scene's setting off."""
        tile = next((t for t in self.tiles() if t[4] != program), None)
        if tile is None:
            self.check(False, "a tile other than the program's is in view", "seen %s" % self.tiles())
            return
        scene = tile[4]
        shown = [s for s in order if s != scene]
        left_out = self.choose("Show in Multiview", tile, self.entry_keys("multiview") + ["Return"],
                               lambda: self.multiview_order(multiview) == shown)
        self.check(left_out, "a tile's menu: Show in Multiview off leaves the scene out of the host's Multiview",
                   "shows %s, want %s" % (self.multiview_order(multiview), shown))
        saved = lambda: shown_in_multiview(saved_collection(self.root), scene)  # noqa: E731
        self.check(wait_until(lambda: saved() is False, timeout=8),
                   "the collection the host saves has the scene's show_in_multiview false",
                   "show_in_multiview %s" % saved())

    def check_hide(self, program):
        """Hide in this panel: the tile goes, and the collection the host
        saves keeps the scene hidden (check_restart sees it still hidden)."""
        tile = next((t for t in self.tiles() if t[4] != program), None)
        if tile is None:
            self.check(False, "a tile other than the program's is in view", "seen %s" % self.tiles())
            return
        scene = tile[4]
        gone = self.choose("Hide in this panel", tile, self.entry_keys("hide") + ["Return"],
                           lambda: (lambda t: t and scene not in [s[4] for s in t])(self.tiles()))
        self.check(bool(gone), "a tile's menu: Hide in this panel takes the tile away", "seen %s" % self.tiles())
        saved = lambda: hidden_scenes(saved_collection(self.root))  # noqa: E731
        self.check(wait_until(lambda: saved() == [scene], timeout=8), "the collection the host saves keeps the scene "
                   "hidden", "hidden %s" % saved())
        if gone:
            self.hidden_scene = scene


def box_points(box, step):
    """Points `step` apart in a box (left, top, right, bottom)."""
    return [(x, y) for y in range(box[1], box[3] + 1, step) for x in range(box[0], box[2] + 1, step)]


def changed(before, now, points):
    """The share of `points` whose pixel differs between two pictures."""
    return sum(before.pixel(*p) != now.pixel(*p) for p in points) / max(1, len(points))


def centre(tile):
    x, y, w, h = tile[:4]
    return x + w // 2, y + h // 2


def main():
    parser = host_arguments(__doc__)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    ready = prepare(args)
    if ready is not None:
        return ready
    # Other real-host runs may go on at the same time in the same root.
    private_runtime_folders(args.root)
    test = WaylandTest(args)
    try:
        status = test.run()
    except Exception:
        traceback.print_exc()
        status = 1
    if status == 77:
        return status
    for line in test.checks.failures:
        print(line)
    ok = status == 0 and not test.checks.failures
    print("real OBS on Wayland: %s; artefacts in %s" % ("passed" if ok else "FAILED", args.artifacts))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
