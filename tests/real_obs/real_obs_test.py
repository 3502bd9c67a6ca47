#!/usr/bin/env python3
"""The real vantelo.so in the real OBS Studio of Debian's unstable suite,
driven as a user would: menus, clicks and keys through xdotool on the test's
own X server, the host's state through its websocket server plug-in, and what
the panel shows read from screenshots.

Exit status 0 when every check passes, 1 when one fails, 77 (with one line
"SKIP real OBS: ...") when the root is missing and cannot be made because the
unstable suite cannot be reached."""

import contextlib
import math
import os
import re
import subprocess
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from obs_session import (CANVAS, ObsConfig, ObsProcess, ObsRoot, WindowManager, XServer, host_arguments,  # noqa: E402
                         prepare)
from scene_checks import (PngPicture, hidden_scenes, panel_entry_keys, saved_collection, saved_screenshot,  # noqa: E402
                          screenshots, shown_in_multiview, tile_entry_keys, user_setting)
from screen import PixelReader, Screenshot, read_windows  # noqa: E402
from websocket import ObsWebSocket  # noqa: E402

SCENES = [
    ("Blue", (32, 96, 224)),
    ("Orange", (224, 128, 32)),
    ("Purple", (144, 48, 192)),
    ("Teal", (32, 160, 160)),
]
EXTRA_SCENE = ("Yellow", (208, 192, 32))
PROGRAM_RED = (229, 83, 83)
PREVIEW_GREEN = (64, 189, 120)
LIGHT_THEME = "com.obsproject.Yami.Light"
# OBS Studio 32.2.2 alone, without the module, keeps the colour inputs of the
# scenes that are not on program past its scene-data cleanup in this scenario
# ("Not all sources were cleared when clearing scene data"), in about half of
# its runs, and then sometimes crashes at exit: a fault of the host's own.
# The Docks menu's entries by the Down presses that reach them: the docks follow
# Lock Docks, Full-Height Docks, Reset Docks and a separator.
DOCK_ENTRIES = {"Scenes": 4, "Sources": 5}
HOST_LEFTOVERS = {name + " colour" for name, _ in SCENES[1:]}

# The host's titles of a scene's windowed projector: OBS Studio 32's (its
# locale's Projector.Title and Projector.Title.Scene), and that of the versions
# after it (SceneWindow); of its filters dialog (Basic.Filters.Title); and the
# module's message box for an empty name (NoNameTitle).
PROJECTOR_TITLES = ("Projector - Scene: %s", "Windowed Projector (Scene) - %s")
FILTERS_TITLE = "Filters for '%s'"
NO_NAME_TITLE = "Please enter a valid name"
NEW_NAME = "Lilac"
# The test's X server has one screen: the projector submenu's one monitor, then the windowed entry.
MONITORS = 1

# Display modes in the order of the panel's mode box.
MODE_ALL, MODE_PROGRAM, MODE_PREVIEW, MODE_FIXED = 0, 1, 2, 3
SAVED_MODE = {MODE_PROGRAM: 0, MODE_PREVIEW: 1, MODE_FIXED: 2, MODE_ALL: 3}


class Checks:
    def __init__(self):
        self.failures = []

    def check(self, ok, what, detail=""):
        line = "%s: %s%s" % ("ok" if ok else "FAILED", what, (" (%s)" % detail) if detail else "")
        print(line, flush=True)
        if not ok:
            self.failures.append(line)
        return ok


def leftovers(console):
    """The sources the host names after "Not all sources were cleared when
    clearing scene data:", one "- name" line each."""
    names, listing = set(), False
    for line in console.splitlines():
        if "Not all sources were cleared" in line:
            listing = True
        elif listing and line.startswith("- "):
            names.add(line[2:].strip())
        elif listing and line.strip():
            listing = False
    return names


def near(a, b, tolerance=24):
    return a is not None and b is not None and all(abs(x - y) <= tolerance for x, y in zip(a, b))


def lit(colour):
    """Whether a display has drawn a frame there: every scene of the test has a colour, none black."""
    return colour is not None and not near(colour, (0, 0, 0), 16)


class Desktop:
    """The X server as a user's screen, mouse and keyboard."""

    def __init__(self, display, artifacts):
        self.display = display
        self.artifacts = artifacts

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], check=True, env=dict(os.environ, DISPLAY=self.display))

    def click(self, x, y, button=1):
        # As a hand does it: move there, then press and release.
        self.xdotool("mousemove", x, y)
        time.sleep(0.3)
        self.xdotool("mousedown", button)
        time.sleep(0.1)
        self.xdotool("mouseup", button)

    def drag(self, start, end, held=None):
        """Presses the left button at `start`, moves to `end` along
        drag_path, calls `held()` with the button still down, and lets go, as
        a hand drags."""
        self.xdotool("mousemove", *start)
        time.sleep(0.3)
        self.xdotool("mousedown", 1)
        try:
            time.sleep(0.2)
            for point in drag_path(start, end):
                self.xdotool("mousemove", *point)
                time.sleep(0.05)
            if held:
                held()
        finally:
            self.xdotool("mouseup", 1)

    def keys(self, *keys):
        for key in keys:
            self.xdotool("key", key)
            time.sleep(0.15)

    def menu_keys(self, menu, *keys):
        """Keys for a menu just opened at `menu` (x, y, w, h). A key sent before
        the menu has the keyboard is lost: the first is sent again until the
        menu shows a highlighted entry, then the rest follow."""
        window = next((w[0] for w in self.top_levels() if geometry(w) == menu), None)
        if window is None:
            raise RuntimeError("the menu at %s is gone" % (menu,))

        def drawn():
            return Screenshot.grab(self.display, window).rgb

        def settled():
            first = drawn()
            return first if first == drawn() else None

        # The menu as first drawn: two pictures of it in a row agree.
        unchosen = wait_until(settled, timeout=3)
        for attempt in range(3):
            self.keys(keys[0])
            if wait_until(lambda: drawn() != unchosen, timeout=2):
                break
        self.keys(*keys[1:])

    def type_text(self, text):
        self.xdotool("type", "--delay", "60", text)

    def pixels(self, points):
        """The (r, g, b) at each (x, y), read straight from the server: far
        quicker than a whole screenshot."""
        if not getattr(self, "reader", None):
            self.reader = PixelReader(self.display)
        return [self.reader.pixel(x, y) for x, y in points]

    def shot(self, name=None):
        picture = Screenshot.grab(self.display)
        if name:
            picture.save_png(os.path.join(self.artifacts, name + ".png"))
        return picture

    def windows(self):
        """Every window as (id, name, width, height, x, y), absolute positions."""
        return [w[:6] for w in self.window_tree()]

    def window_tree(self):
        """Every window as (id, name, width, height, x, y, parent id), in
        xwininfo's order: each window's children follow it, the top-most
        first."""
        out = read_windows(["xwininfo", "-root", "-tree"], self.display).decode()
        found = []
        parents = []  # (indentation, id) of the windows above the current line
        line = re.compile(r"^(\s+)(0x[0-9a-f]+) (.*?):? (?:\(.*\))?\s+(\d+)x(\d+)[+-]-?\d+[+-]-?\d+"
                          r"\s+\+(-?\d+)\+(-?\d+)", re.M)
        for m in line.finditer(out):
            depth = len(m.group(1))
            while parents and parents[-1][0] >= depth:
                parents.pop()
            parent = parents[-1][1] if parents else None
            found.append((m.group(2), m.group(3), int(m.group(4)), int(m.group(5)), int(m.group(6)), int(m.group(7)),
                          parent))
            parents.append((depth, m.group(2)))
        return found

    def named_window(self, title):
        """The shown window whose title is `title` (or, given a function,
        whose title it accepts), as (id, name, width, height, x, y), or None."""
        accepts = title if callable(title) else title.__eq__
        return next((w for w in self.windows()
                     if w[1].startswith('"') and accepts(w[1][1:-1]) and self.viewable(w[0])), None)

    def main_window(self):
        """The host's main window as (id, name, width, height, x, y)."""
        found = [w for w in self.windows() if w[1].startswith('"OBS ')]
        return found[0] if found else None

    def top_levels(self):
        """The viewable top-level windows as (id, width, height, x, y)."""
        out = subprocess.run(
            ["xdotool", "search", "--maxdepth", "1", "--onlyvisible", "--name", "", "getwindowgeometry", "%@"],
            capture_output=True, text=True, env=dict(os.environ, DISPLAY=self.display),
        ).stdout
        return [
            (m.group(1), m.group(5), m.group(6), m.group(2), m.group(3))
            for m in re.finditer(r"Window (\d+)\s+Position: (-?\d+),(-?\d+) \(screen: (\d+)\)\s+Geometry: (\d+)x(\d+)", out)
        ]

    def displays(self):
        """The host's display windows (the unnamed children that libobs
        creates for each display), as (x, y, width, height). A window
        manager's frames are unnamed too: only the host's own windows count,
        those whose ids the X server gave to the host's connection. The
        host's X11 graphics leave a dropped display's window in place, under
        the one made after it in the same native window (the host's own
        previews too, once hidden and shown again): only the top-most child
        of each native window is a picture on screen."""
        main = self.main_window()
        if not main:
            return []
        client = same_client(main[0])
        found = []
        seen_parents = set()
        for wid, name, w, h, x, y, parent in self.window_tree():
            if name != "(has no name)" or w <= 8 or parent in seen_parents or not client(wid):
                continue
            if self.viewable(wid):
                seen_parents.add(parent)
                found.append((x, y, w, h))
        return found

    def host_preview(self, shown=None):
        """The host's own preview, the largest of the displays `shown` (all
        shown now by default), or None."""
        shown = self.displays() if shown is None else shown
        return max(shown, key=lambda r: r[2] * r[3]) if shown else None

    def viewable(self, window):
        out = subprocess.run(
            ["xwininfo", "-id", window, "-stats", "-display", self.display], capture_output=True, text=True
        ).stdout
        return "IsViewable" in out

    def wait_closed(self, before, timeout=8.0):
        """Waits until only the windows of `before` are shown again."""
        ids = {b[0] for b in before}
        return wait_until(lambda: {w[0] for w in self.top_levels()} <= ids, timeout=timeout)

    def close_popups(self, before):
        """Escape until only the windows of `before` are shown again."""
        for attempt in range(3):
            self.keys("Escape")
            if self.wait_closed(before, timeout=3):
                return
        raise RuntimeError("a popup did not close")

    def new_popup(self, before, timeout=5):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            now = self.top_levels()
            extra = [w for w in now if w[0] not in {b[0] for b in before}]
            if extra:
                return geometry(extra[0])
            time.sleep(0.2)
        return None


def geometry(top_level):
    """(x, y, width, height) of a window of `Desktop.top_levels`."""
    wid, w, h, x, y = top_level
    return int(x), int(y), int(w), int(h)


def same_client(window):
    """A test of whether a window belongs to the X client that made `window`:
    the server hands each client ids from a range of its own (the bits above
    the resource mask, which is 21 bits wide on X.Org servers)."""
    base = int(window, 16) >> 21
    return lambda other: int(other, 16) >> 21 == base


def wait_until(condition, timeout=8.0):
    """Polls `condition` until it holds or the time is up; returns its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.4)


def settled(read):
    """What `read` gives once two readings half a second apart agree (its
    last reading after five seconds): a host still laying out its window,
    slow under load, gives passing values."""
    last = None
    for _ in range(10):
        now = read()
        if now and now == last:
            return now
        last = now
        time.sleep(0.5)
    return last


def sample(picture, x, y, radius=3):
    """The median colour of a small square around (x, y)."""
    pixels = [
        picture.pixel(px, py)
        for px in range(max(0, x - radius), min(picture.width, x + radius + 1))
        for py in range(max(0, y - radius), min(picture.height, y + radius + 1))
    ]
    return tuple(sorted(p[i] for p in pixels)[len(pixels) // 2] for i in range(3))


def scene_names(tiles, colours):
    """The scene of each tile (x, y, w, h, colour), by its colour among
    `colours` ({name: colour}); "?" and the colour for one of none."""
    return [next((n for n, c in colours.items() if near(t[4], c)), "?%s" % (t[4],)) for t in tiles]


def picture_edges(picture, tile):
    """The first and the last column of a tile's picture (x, y, w, h, colour)
    at its mid height, to the pixel: pictures are found to within the scan's
    step."""
    x, y, w, h, colour = tile
    middle = y + h // 2
    left, right = x, x + w - 1
    while left > 0 and near(picture.pixel(left - 1, middle), colour, 12):
        left -= 1
    while left < right and not near(picture.pixel(left, middle), colour, 12):
        left += 1
    while right + 1 < picture.width and near(picture.pixel(right + 1, middle), colour, 12):
        right += 1
    while right > left and not near(picture.pixel(right, middle), colour, 12):
        right -= 1
    return left, right


# From a cell's edge to its tile's picture: the gap, the frame and the margin
# (src/common/TileGeometry.hpp, pictureInset).
PICTURE_INSET = 2 + 2 + 5


def drop_marker_points(picture, tile, before, across=False):
    """Where the drop marker shows for a tile dropped before (or after) the
    tile `tile` in its row: the 4 px bar stands on the cell's edge, in the gap
    between the two tiles; two of its columns inside the view, at three
    heights of the picture. In one column (`across`) the bar lies across the
    gap above (or below) the tile: two of its rows, at three places along."""
    left, right = picture_edges(picture, tile)
    if across:
        x, y, w, h, colour = tile
        top, bottom = y, y + h - 1
        while top > 0 and near(picture.pixel(left + 2, top - 1), colour, 12):
            top -= 1
        while bottom + 1 < picture.height and near(picture.pixel(left + 2, bottom + 1), colour, 12):
            bottom += 1
        # The cell's top edge is the picture's inset above it; the bar is drawn from
        # two rows above that edge to one below, and the view clips what is above it.
        rows = (top - PICTURE_INSET, top - PICTURE_INSET + 1) if before else None
        if rows is None:
            raise ValueError("a drop below a tile in one column is not measured")
        return [(left + (right - left) * i // 4, row) for row in rows for i in (1, 2, 3)]
    columns = (left - PICTURE_INSET, left - PICTURE_INSET + 1) if before else (right + PICTURE_INSET - 1,
                                                                               right + PICTURE_INSET)
    y, h = tile[1], tile[3]
    return [(x, y + h * i // 4) for x in columns for i in (1, 2, 3)]


def marker_shown(now, before):
    """Whether most of the drop marker's pixels (`now`) differ from what they
    showed before the drag."""
    changed = sum(not near(a, b, 30) for a, b in zip(now, before))
    return changed * 3 >= len(now) * 2


def drop_point(tile, before):
    """A point of a tile's picture left of its middle, where a drop goes
    before it, or right of it, where a drop goes after it."""
    x, y, w, h = tile[:4]
    return (x + w // 4 if before else x + w * 3 // 4, y + h // 2)


def drag_path(start, end, steps=8):
    """The points a hand passes through from a press at `start` to `end`:
    small moves first, each longer, that cross the platform's drag distance
    (10 px by default) on the way, then even steps."""
    (x0, y0), (x1, y1) = start, end
    length = math.hypot(x1 - x0, y1 - y0)
    along = [d for d in (2, 5, 9, 14, 20) if d < length]
    along += [length * i / steps for i in range(1, steps + 1) if length * i / steps > 20]
    return [(round(x0 + (x1 - x0) * d / length), round(y0 + (y1 - y0) * d / length)) for d in along]


def dropped(order, scene, target, before=True):
    """`order` once `scene` is dropped before (or after) `target`."""
    rest = [n for n in order if n != scene]
    at = rest.index(target) + (0 if before else 1)
    return rest[:at] + [scene] + rest[at:]


def check_drop(check, want, host_order, grid_order, on_air, before, multiview_order=None):
    """What a drop that gives the order `want` must do, each read from
    outside the module and waited for: the host's list takes the order
    (`host_order()`), the grid's tiles in view show it, from the first
    (`grid_order()`, the scenes by their colours), program and preview stay
    as they were (`on_air()`, `before`), and the host's Multiview, when open,
    follows (`multiview_order()`)."""
    check(wait_until(lambda: host_order() == want, timeout=5), "the dropped tile's scene goes to its place in the "
          "host's list", "host order %s, want %s" % (host_order(), want))
    seen = []

    def grid_follows():
        seen[:] = grid_order()
        return len(seen) >= 2 and seen == want[: len(seen)]

    check(wait_until(grid_follows, timeout=5), "the grid shows its tiles in the new order",
          "seen %s, want %s" % (seen, want))
    check(on_air() == before, "the drop changes neither program nor preview",
          "program and preview %s, before %s" % (on_air(), before))
    if multiview_order:
        check(wait_until(lambda: multiview_order() == want, timeout=5), "the host's Multiview follows the new order",
              "shows %s, want %s" % (multiview_order(), want))


def multiview_scenes(picture, colours):
    """The scenes of the host's Multiview in its order, read from a picture
    of the projector's window by their colours ({name: colour}): in the
    host's default layout, preview and program fill the top half, and the
    scenes' cells the two rows of four below; empty cells are black."""
    w, h = picture.width, picture.height
    names = []
    for i in range(8):
        colour = sample(picture, (i % 4) * w // 4 + w // 8, h // 2 + (i // 4) * h // 4 + h // 8)
        if lit(colour):
            names.append(next((n for n, c in colours.items() if near(colour, c)), "?%s" % (colour,)))
    return names


class ObsUnderTest:
    """One start of the real host with what the test needs to drive it."""

    def __init__(self, test, checks="both", name="run"):
        self.test = test
        self.desktop = test.desktop
        self.process = ObsProcess(test.root, test.x.display, test.args.preload, checks=checks, name=name)
        test.started.append(self.process)
        self.name = name
        if not self.process.wait_log(r"^\S+ Loaded Modules:|==== Startup complete", 180):
            raise RuntimeError("the host did not start:\n" + self.process.console()[-3000:])
        self.ws = ObsWebSocket(self.process.port, timeout=60)
        # The host keeps its window's place from the last run: put it back at
        # the same place and size for every start, so the dock's width is too.
        main = self.desktop.main_window()
        if main:
            self.desktop.xdotool("windowmove", main[0], 0, 0)
            self.desktop.xdotool("windowsize", main[0], 1280, 960)
            wait_until(lambda: self.window_placed(1280, 960), timeout=5)
        # Its websocket answers; it is ready once its own preview shows a frame.
        wait_until(lambda: lit(self.host_preview_colour()), timeout=10)
        self.main_preview = None

    def window_placed(self, width, height):
        """Whether the main window has the size asked for, at the screen's top
        left corner (below the window manager's title bar)."""
        main = self.desktop.main_window()
        return main is not None and main[2:4] == (width, height) and main[4] < 16 and main[5] < 64

    def host_preview_colour(self):
        """The colour in the middle of the host's own preview, its largest display."""
        host = self.desktop.host_preview()
        if not host:
            return None
        x, y, w, h = host
        return sample(self.desktop.shot(), x + w // 2, y + h // 2)

    def host_order(self):
        return self.ws.scene_order()

    def program(self):
        return self.ws.program()

    def preview(self):
        return self.ws.preview()

    def view_menu_submenu(self, choose=None):
        """Opens View > Scene List Mode with the keyboard and returns the
        submenu's geometry; chooses entry `choose` (0-based) or closes it."""
        d = self.desktop
        closed = d.top_levels()
        for attempt in range(3):
            before = d.top_levels()
            d.click(*self.test.menu_position(self.test.view_menu_position))
            if d.new_popup(before):
                break
            time.sleep(1)
        else:
            d.shot("view-menu-failed")
            raise RuntimeError("the View menu did not open")
        before = d.top_levels()
        d.keys("Down", "Down", "Down", "Right")
        submenu = d.new_popup(before)
        if choose is None:
            d.close_popups(closed)
        else:
            d.keys(*(["Down"] * choose + ["Return"]))
            d.wait_closed(closed)
        return submenu

    def quit(self):
        """File > Exit, as a user quits; returns the exit status."""
        self.ws.close()
        d = self.desktop
        status = None
        for attempt in range(3):
            if d.main_window() is None:
                break
            before = d.top_levels()
            d.click(*self.test.menu_position(self.test.file_menu_position))
            menu = d.new_popup(before)
            if menu:
                d.menu_keys(menu, "Up", "Return")
            status = self.process.wait_exit(20)
            if status is not None:
                break
            if wait_until(lambda: d.main_window() is None, timeout=3):
                break
            print("note: %s: File > Exit did not reach the host (attempt %d, screen in quit-%s-%d.png)"
                  % (self.name, attempt + 1, self.name, attempt + 1), flush=True)
            d.shot("quit-%s-%d" % (self.name, attempt + 1))
            if d.new_popup(before, timeout=0.5):
                d.close_popups(before)
        return self.process.finish(status, 90)

    def leaks(self):
        found = re.findall(r"Number of memory leaks: (\d+)", self.process.log_text())
        return int(found[-1]) if found else None

    def log(self):
        return self.process.log_text()


class Panel:
    """What the panel shows, read from the screen."""

    def __init__(self, obs, colours=None):
        """`colours` gives the current scenes' colours by name; by default
        those of the test's collection."""
        self.obs = obs
        self.desktop = obs.desktop
        self.colours = colours or (lambda: dict(SCENES + [EXTRA_SCENE]))

    def dock_displays(self):
        """The panel's displays: every display left of the splitter between
        the Scenes dock and the host's own preview. Only the single preview
        has one; the tiles' pictures are painted by Qt."""
        shown = self.desktop.displays()
        if not shown:
            return []
        right = self.dock_edge(shown)
        return sorted([r for r in shown if r[0] + r[2] <= right], key=lambda r: (r[1], r[0]))

    def pictures(self, picture=None):
        """What the panel shows in view as (x, y, w, h): its single preview's
        display, or the tiles' pictures, whole or in part, found by their
        scenes' colours."""
        displays = self.dock_displays()
        if displays:
            return displays
        shown = self.desktop.displays()
        if not shown:
            return []
        picture = picture or self.desktop.shot()
        return [t[:4] for t in picture.scene_pictures(self.colours(), self.dock_edge(shown))]

    def host_displays(self):
        """The host's own displays, right of the Scenes dock: one, or two in studio mode."""
        shown = self.desktop.displays()
        return [r for r in shown if r[0] >= self.dock_edge(shown)] if shown else []

    def dock_edge(self, shown):
        """The Scenes dock's right edge: where the test dragged it, or else the
        left edge of the host's preview, the largest display."""
        right = self.obs.test.dock_right
        return right if right is not None else self.desktop.host_preview(shown)[0]

    def dock_picture(self):
        """The screen left of the dock's edge."""
        shown = self.desktop.displays()
        picture = self.desktop.shot()
        return picture.crop(0, 0, self.dock_edge(shown) if shown else picture.width, picture.height)

    def showing(self):
        """Whether the panel shows a picture: its first one is lit."""
        picture = self.desktop.shot()
        pictures = self.pictures(picture)
        if not pictures:
            return False
        x, y, w, h = pictures[0]
        return lit(sample(picture, x + w // 2, y + h // 2))

    def tiles(self, picture):
        """The grid's tiles wholly in view: (x, y, w, h, colour) of each tile's
        picture, row by row. A tile cut by the view's edge shows a lower picture."""
        found = self.pictures(picture)
        tallest = max((h for x, y, w, h in found), default=0)
        tiles = []
        for x, y, w, h in found:
            if h < tallest - 4 or y + h >= picture.height:
                continue  # not wholly in view
            tiles.append((x, y, w, h, sample(picture, x + w // 2, y + h // 2)))
        return tiles

    def columns(self):
        return len({x for x, y, w, h in self.pictures()})

    def tile_mark(self, scene):
        """The mark of the tile of `scene` as the screen shows it now, or None
        when its tile is not in view."""
        picture = self.desktop.shot()
        tiles = self.tiles(picture)
        order = self.obs.host_order()
        at = order.index(scene) if scene in order else len(tiles)
        return self.mark(picture, tiles[at]) if at < len(tiles) else None

    def mark(self, picture, tile):
        """Red or green of the tile's frame, or None: looks left of the
        preview area at mid height."""
        x, y, w, h = tile[:4]
        for px in range(x - 1, max(0, x - 12), -1):
            colour = picture.pixel(px, y + h // 2)
            if near(colour, PROGRAM_RED, 30):
                return "program"
            if near(colour, PREVIEW_GREEN, 30):
                return "preview"
        return None

    def text_heights(self, picture, tile):
        """Below the preview area a tile shows its state line (text on the
        tile's own background) and its name button. Returns the height of the
        state line's text and of the name's text as drawn: a name cut by its
        button is lower than the state line's capitals. None when the two
        bands are not found."""
        x, y, w, h = tile[:4]
        left, right = x + 2, x + w - 2
        background = picture.pixel(left, y + h + 3)
        bands, current = [], []
        for py in range(y + h + 2, min(picture.height, y + h + 90)):
            row = [picture.pixel(px, py) for px in range(left, right)]
            if any(not near(p, background, 30) for p in row):
                current.append((py, row))
            elif current:
                bands.append(current)
                current = []
            if len(bands) == 2:
                break
        if len(bands) < 2:
            return None

        def text_rows(band):
            middle = band[len(band) // 2][1]
            fill = max(set(middle), key=middle.count)
            return [py for py, row in band if any(not near(p, fill, 60) for p in row[4:-4])]

        state, name = text_rows(bands[0]), text_rows(bands[1])
        if not state or not name:
            return None
        return state[-1] - state[0] + 1, name[-1] - name[0] + 1


class RealObsTest:
    def __init__(self, args):
        self.args = args
        self.checks = Checks()
        os.makedirs(args.artifacts, exist_ok=True)
        self.view_menu_position = None
        self.file_menu_position = None
        self.docks_menu_position = None
        self.mode_box_position = None
        self.fixed_box_position = None
        self.two_entry_submenu = None
        self.dock_right = None
        self.dragged_order = None  # the host's order after the main run's drop
        self.hidden = []  # the scenes the main run hid in the panel, which a later start keeps hidden
        self.status_rows = None  # the first and the last row of the grid's status line, once seen
        self.started = []
        # Leak counts of the runs that ended cleanly, with the module and without.
        self.clean_leaks = {"alone": [], "module": []}

    def check(self, *a):
        return self.checks.check(*a)

    # --- set-up -------------------------------------------------------------

    def locate_menus(self, obs):
        """The menu bar's File, View and Docks entries, found by opening the
        entries of the bar one after the other: View is the third, Docks the
        fourth."""
        d = self.desktop
        main = [w for w in d.windows() if w[1].startswith('"OBS ')]
        if not main:
            raise RuntimeError("no main window of the host")
        y = main[0][5] + 12
        entries = []
        for x in range(main[0][4] + 8, main[0][4] + 240, 10):
            before = d.top_levels()
            d.click(x, y)
            popup = d.new_popup(before, timeout=2)
            if popup:
                d.close_popups(before)
                if not entries or entries[-1][1] != popup[0]:
                    entries.append((x, popup[0]))
            if len(entries) == 4:
                # Kept relative to the main window, which may move between starts.
                self.file_menu_position = (entries[0][0] - main[0][4], 12)
                self.view_menu_position = (entries[2][0] - main[0][4], 12)
                self.docks_menu_position = (entries[3][0] - main[0][4], 12)
                return
        raise RuntimeError("the menu bar's entries were not found: %s" % entries)

    def menu_position(self, relative):
        main = self.desktop.main_window()
        return (main[4] + relative[0], main[5] + relative[1])

    def locate_mode_box(self, panel):
        """The mode box sits above the grid: tried upwards from the first tile
        until a click opens a popup."""
        d = self.desktop
        x, y, w, h = panel.pictures()[0]
        for dy in range(16, 80, 4):
            before = d.top_levels()
            d.click(x + 40, y - dy)
            popup = d.new_popup(before, timeout=1.5)
            if popup:
                d.close_popups(before)
                self.mode_box_position = (x + 40, y - dy)
                return True
        return False

    def locate_fixed_box(self):
        """The fixed-scene box sits right below the mode box (shown in the
        fixed-scene mode only)."""
        d = self.desktop
        x, y = self.mode_box_position
        for dy in range(20, 60, 4):
            before = d.top_levels()
            d.click(x, y + dy)
            popup = d.new_popup(before, timeout=1.5)
            if popup:
                d.close_popups(before)
                self.fixed_box_position = (x, y + dy)
                return True
        return False

    # --- the scenario ---------------------------------------------------------

    @contextlib.contextmanager
    def session(self, folder):
        """The test's X server with its window manager, and the root entered,
        for as long as the block lasts; its files go into `folder`."""
        self.x = XServer()
        self.desktop = Desktop(self.x.display, folder)
        try:
            with ObsRoot(self.args.root, os.path.join(folder, "run")) as root:
                self.root = root
                window_manager = WindowManager(root, self.x.display)
                try:
                    yield
                finally:
                    # Nothing of the host may outlive the root's mounts.
                    for process in self.started:
                        process.kill()
                    window_manager.stop()
        finally:
            self.x.stop()

    def run(self):
        a = self.args
        with self.session(a.artifacts):
            self.config = ObsConfig(self.root, SCENES, SCENES[0][0])
            self.config.write()
            self.run_stages(a)
        return not self.checks.failures

    def run_stages(self, a):
        stages = a.stages.split(",")
        if "alone" in stages:
            self.without_module()
        self.config.write()
        self.config.install_module(a.module, a.data)
        if "declining" in stages:
            self.run_declining()
        if "main" in stages:
            self.set_user_setting("BasicWindow", "TransitionOnDoubleClick", "false")
            self.run_main()
        if "restart" in stages:
            self.set_user_setting("BasicWindow", "TransitionOnDoubleClick", "true")
            self.run_restart()
        if "light" in stages:
            self.run_other_theme()
        self.compare_leaks("alone" in stages)

    def compare_leaks(self, with_baseline):
        """The host's leak count at exit, with the module against without it,
        over the runs that ended cleanly (the host's own fault at exit, see
        check_quit, changes the count)."""
        alone, module = self.clean_leaks["alone"], self.clean_leaks["module"]
        if with_baseline and not alone:
            print("note: no run of the host alone ended cleanly, so its leak count is unknown; "
                  "the module's runs are held to none", flush=True)
        if not module:
            print("note: no run with the module ended cleanly, so there is no leak count to compare", flush=True)
            return
        baseline = min(alone) if alone else 0
        self.check(all(n is not None and n <= baseline for n in module),
                   "no more memory leaks with the module than without it",
                   "without: %s, with: %s" % (alone, module))

    def common_log_checks(self, obs, what):
        log = obs.log()
        self.check("Number of memory leaks" in log, "%s: the host logged its shutdown" % what)

    def without_module(self):
        """The host alone, for the leak count; a run that ends in the host's
        own fault at exit gives none and is run again, up to three times."""
        for attempt in range(3):
            if self.run_without_module(attempt):
                return

    def run_without_module(self, attempt):
        print("--- the host alone, the same scenario without the module", flush=True)
        if attempt:
            self.config.write()
        obs = ObsUnderTest(self, name="alone%d" % attempt)
        self.locate_menus(obs)
        self.host_changes(obs)
        return self.check_quit(obs, obs.quit(), "the host alone", "alone")

    def check_quit(self, obs, status, what, kind="module"):
        """Nothing may be left at exit but the host's own leftovers
        (HOST_LEFTOVERS), and the host must exit cleanly unless it crashed in
        its own fault, after leaving only those. Returns whether the run ended
        cleanly: status 0 and nothing left, its leak count then recorded."""
        left = leftovers(obs.process.console())
        self.check(left <= HOST_LEFTOVERS, "%s: no source is left at exit but the host's own" % what,
                   "left %s" % sorted(left))
        if left:
            print("note: %s: the host kept its own leftovers past its scene data cleanup: %s"
                  % (what, ", ".join(sorted(left))), flush=True)
        host_fault = status != 0 and bool(left) and left <= HOST_LEFTOVERS
        if host_fault:
            print("note: %s: the host crashed at exit after that, a fault of its own (status %s)" % (what, status))
        self.check(status == 0 or host_fault, "%s: the host quits with status 0" % what, "status %s" % status)
        clean = status == 0 and not left
        if clean:
            self.clean_leaks[kind].append(obs.leaks())
        return clean

    def host_changes(self, obs):
        """Studio mode on and off, a scene added and removed, one renamed and
        back: the host-side part of the main run, repeated without the module."""
        obs.ws.call("SetStudioModeEnabled", studioModeEnabled=True)
        obs.ws.call("SetStudioModeEnabled", studioModeEnabled=False)
        self.add_scene(obs)
        obs.ws.call("RemoveScene", sceneName=EXTRA_SCENE[0])
        obs.ws.call("SetSceneName", sceneName=SCENES[1][0], newSceneName="Renamed")
        obs.ws.call("SetSceneName", sceneName="Renamed", newSceneName=SCENES[1][0])
        # As long as the main run takes between its last change and its quit.
        time.sleep(5)

    def add_scene(self, obs):
        name, (r, g, b) = EXTRA_SCENE
        obs.ws.call("CreateScene", sceneName=name)
        obs.ws.call(
            "CreateInput",
            sceneName=name,
            inputName=name + " colour",
            inputKind="color_source_v3",
            inputSettings={"color": 0xFF000000 | (b << 16) | (g << 8) | r, "width": 1280, "height": 720},
        )

    def run_declining(self):
        print("--- only libobs's version check passed: the module declines", flush=True)
        obs = ObsUnderTest(self, checks="libobs", name="declining")
        if not self.view_menu_position:
            self.locate_menus(obs)
        log, console = obs.log(), obs.process.console()
        self.check("libobs's check of vantelo.so's obs_module_ver" in console,
                   "declining run: the preload library passed libobs's check and said so")
        self.check("vantelo.so's check of obs_get_version" not in console,
                   "declining run: the module's own check was left alone")
        self.check("[Vantelo]" not in log, "declining run: the module logged nothing and created nothing")
        self.check("Failed to initialize module 'vantelo.so'" in log, "declining run: the module's load declined")
        self.two_entry_submenu = obs.view_menu_submenu()
        self.check(self.two_entry_submenu is not None, "declining run: View > Scene List Mode opens")
        self.check(not Panel(obs).pictures(), "declining run: the panel shows nothing")
        # A host quit within seconds of its start sometimes crashes in OBS's
        # own scene cleanup ("Not all sources were cleared"); let it settle.
        time.sleep(8)
        status = obs.quit()
        # The module declined and holds nothing: whatever the host leaves is its own.
        host_fault = status != 0 and "Not all sources were cleared" in obs.process.console()
        if host_fault:
            print("note: the host crashed at exit in its own scene cleanup with the module declined (status %s)" % status)
        self.check(status == 0 or host_fault, "declining run: the host quits with status 0", "status %s" % status)

    def enter_live_view(self, obs):
        """View > Scene List Mode > the live-preview entry; returns once the
        panel shows a tile or its single preview."""
        submenu = obs.view_menu_submenu(choose=2)
        wait_until(Panel(obs).showing)
        return submenu

    def run_main(self):
        print("--- the module in the host", flush=True)
        obs = ObsUnderTest(self, name="main")
        if not self.view_menu_position:
            self.locate_menus(obs)
        log, console = obs.log(), obs.process.console()
        version_line = "[Vantelo] %s integrated with the Scenes panel" % self.args.version
        self.check(version_line in log, "the module logs '%s'" % version_line)
        bad = [l for l in log.splitlines() if re.search(r"(warning|error):\s*\[Vantelo\]", l, re.I)]
        bad += [l for l in log.splitlines() if "[Vantelo]" in l and "integrated" not in l]
        self.check(not bad, "no other line of the module in the host's log", "; ".join(bad))
        self.check("vantelo.so's check of obs_get_version: " in console and
                   "libobs's check of vantelo.so's obs_module_ver: " in console,
                   "the preload library passed both version checks and said so")

        # 2. The view-mode menu's third, exclusive entry.
        submenu = obs.view_menu_submenu()
        two = self.two_entry_submenu
        self.check(submenu is not None and two is not None and submenu[3] > two[3],
                   "View > Scene List Mode has one entry more with the module",
                   "heights %s / %s" % (submenu and submenu[3], two and two[3]))
        row = (two[3] - 8) // 2 if two else 0
        self.check(submenu is not None and two is not None and abs(submenu[3] - two[3] - row) <= 6,
                   "the added part is one menu row", "row %d" % row)
        self.check(not Panel(obs).pictures(), "in the list view the panel shows nothing")
        self.enter_live_view(obs)
        panel = Panel(obs)
        picture = self.desktop.shot()
        displays = panel.pictures(picture)
        # Only tiles in view are drawn: at the default width not all fit.
        self.check(0 < len(displays) <= len(SCENES), "choosing the entry shows the panel with its tiles in view",
                   "%d tiles" % len(displays))
        if not displays:
            raise RuntimeError("no panel")
        if not self.locate_mode_box(panel):
            raise RuntimeError("the panel's mode box was not found")

        # 3. The grid: order, colours, marks, names, columns.
        # 3. The same number of columns, at the dock's default width, before
        # and after a scene is added and removed (the added one brings the
        # vertical scroll bar).
        columns = panel.columns()
        dock = panel.dock_picture()
        self.add_scene(obs)
        wait_until(lambda: panel.dock_picture().rgb != dock.rgb)
        obs.ws.call("RemoveScene", sceneName=EXTRA_SCENE[0])
        # Its tile gone, the grid is drawn as before, unless its columns changed.
        wait_until(lambda: panel.dock_picture().rgb == dock.rgb)
        self.check(panel.columns() == columns, "the same number of columns after a scene is added and removed",
                   "%d before, %d after" % (columns, panel.columns()))

        # A wider dock, as a user drags it, shows every tile at once.
        self.widen_dock(obs, panel)
        self.check(len(panel.pictures()) == len(SCENES), "with every tile in view, one tile per scene",
                   "%d tiles" % len(panel.pictures()))
        self.add_scene(obs)
        wait_until(lambda: len(panel.pictures()) == len(SCENES) + 1)
        self.check(len(panel.pictures()) == len(SCENES) + 1, "a scene added in the host gets a tile",
                   "%d tiles" % len(panel.pictures()))
        obs.ws.call("RemoveScene", sceneName=EXTRA_SCENE[0])
        wait_until(lambda: len(panel.pictures()) == len(SCENES))
        self.check(len(panel.pictures()) == len(SCENES), "a scene removed in the host loses its tile",
                   "%d tiles" % len(panel.pictures()))
        self.check_grid(obs, panel, studio=False, shot_name="grid-normal")
        self.check_unseen(obs, panel)

        # 4. A click on a tile switches the program scene.
        tiles = panel.tiles(self.desktop.shot())
        target = SCENES[2][0]
        order = obs.host_order()
        t = tiles[order.index(target)] if len(tiles) > order.index(target) else None
        if t:
            self.click_tile(t, lambda: obs.program() == target)
        self.check(obs.program() == target, "a click on a tile makes its scene the program scene",
                   "program %s" % obs.program())

        # Studio mode: marks and clicks go to the preview.
        obs.ws.call("SetStudioModeEnabled", studioModeEnabled=True)
        obs.ws.call("SetCurrentPreviewScene", sceneName=SCENES[3][0])
        wait_until(lambda: panel.tile_mark(SCENES[3][0]) == "preview")
        self.check_grid(obs, panel, studio=True, shot_name="grid-studio")
        tiles = panel.tiles(self.desktop.shot())
        target = SCENES[0][0]
        t = tiles[obs.host_order().index(target)]
        program_before = obs.program()
        self.click_tile(t, lambda: obs.preview() == target)
        self.check(obs.preview() == target and obs.program() == program_before,
                   "in studio mode a click on a tile makes its scene the preview scene",
                   "preview %s, program %s" % (obs.preview(), obs.program()))

        # Tile size, keyboard and double-click (the host's setting off).
        self.check_grid_controls(obs, panel)

        # 6. Renaming, adding and removing in the host update the panel.
        self.check_rename_updates(obs, panel)

        # 5. The single-preview modes.
        self.check_single_modes(obs, panel)

        # 6. F2 renames while the panel is shown.
        self.check_f2(obs, panel)

        # With the host's Multiview open: drag to reorder (a later start must
        # keep the order), and a tile's Show in Multiview.
        with self.multiview_open() as multiview:
            self.dragged_order = self.check_drag_reorder(obs, panel, multiview)
            if multiview:
                self.check_multiview_choice(obs, panel, multiview)
        # A tile's own menu, and the click behaviour; a scene stays hidden for the restart.
        self.check_tile_menu(obs, panel)

        # 7. Mode and fixed scene in the saved collection; the box lists the scenes in host order.
        self.choose_mode(obs, panel, MODE_FIXED)
        self.choose_fixed_scene(obs, panel, obs.host_order().index(SCENES[3][0]))
        obs.ws.call("SetStudioModeEnabled", studioModeEnabled=False)
        obs.ws.call("SetCurrentProgramScene", sceneName=SCENES[0][0])
        self.wait_program_shown(obs, SCENES[0])
        self.check_single_preview(obs, panel, SCENES[3], "fixed scene: the panel shows the chosen scene")
        status = obs.quit()
        self.check_quit(obs, status, "main run")
        if status == 0:
            self.common_log_checks(obs, "main run")
        saved = self.config.saved_collection().get("modules", {}).get("vantelo", {})
        uuids = {s["name"]: s.get("uuid") for s in self.config.saved_collection()["sources"]}
        self.check(saved.get("mode") == SAVED_MODE[MODE_FIXED], "the mode is saved with the collection",
                   "saved %s" % saved)
        self.check(saved.get("fixed_scene_uuid") == uuids.get(SCENES[3][0]),
                   "the fixed scene is saved with the collection")

    # --- pieces of the main run ----------------------------------------------

    def drag_dock_edge(self, width):
        """Drags the splitter between the Scenes dock and the host's preview
        to `width`, as a hand does."""
        host = self.desktop.host_preview()
        # The splitter runs just left of the frame around the host's preview.
        x, y = host[0] - 7, host[1] + host[3] // 2
        self.desktop.xdotool("mousemove", x, y, "mousedown", 1)
        time.sleep(0.3)
        for step in range(1, 6):
            self.desktop.xdotool("mousemove", x + (width - x) * step // 5, y)
            time.sleep(0.1)
        self.desktop.xdotool("mouseup", 1)

    def widen_dock(self, obs, panel, width=470):
        """Widens the Scenes dock, and finds the mode box again."""
        before = self.desktop.host_preview()[0]
        self.drag_dock_edge(width)
        # Under load the splitter can stop short of where the drag let go: the
        # dock ends where the host's preview, the largest display, now begins.
        wait_until(lambda: self.desktop.host_preview()[0] > before + 20, timeout=5)
        self.dock_right = settled(lambda: self.desktop.host_preview()[0])
        tiles = wait_until(lambda: (lambda t: t if len(t) == len(SCENES) else None)(panel.tiles(self.desktop.shot())))
        tiles = tiles or panel.tiles(self.desktop.shot())
        self.check(len(tiles) == len(SCENES), "after widening the dock every tile is in view",
                   "%d tiles in view" % len(tiles))
        self.fixed_box_position = None
        if not self.locate_mode_box(panel):
            raise RuntimeError("the panel's mode box was not found after widening the dock")

    def check_grid(self, obs, panel, studio, shot_name):
        picture = self.desktop.shot(shot_name)
        tiles = panel.tiles(picture)
        order = obs.host_order()
        seen = scene_names(tiles, dict(SCENES + [EXTRA_SCENE]))
        visible = order[: len(seen)]
        self.check(seen == visible and len(seen) >= 2,
                   "%s: the tiles in view show the scenes' colours in host order" % shot_name,
                   "seen %s, host order %s" % (seen, order))
        program = obs.program()
        preview = obs.preview() if studio else None
        for name, t in zip(visible, tiles):
            want = "program" if name == program else ("preview" if name == preview else None)
            got = panel.mark(picture, t)
            self.check(got == want, "%s: tile %s is marked %s" % (shot_name, name, want or "neither"), "got %s" % got)
        self.check_names(panel, picture, tiles, shot_name)

    def check_names(self, panel, picture, tiles, what):
        for i, t in enumerate(tiles):
            heights = panel.text_heights(picture, t)
            self.check(heights is not None and heights[1] >= heights[0] - 1,
                       "%s: tile %d's name is drawn whole (as high as its state line's capitals)" % (what, i),
                       "state line %s px, name %s px" % (heights or ("?", "?")))

    def check_unseen(self, obs, panel):
        """Nothing of the panel renders while nobody can see it: the main
        window minimized, or the Scenes dock closed. Read from the pictures
        that the preload library counts: each scene the module draws off screen."""
        drawn = obs.process.offscreen_census
        # The census counts the pictures of the last half second: a scene removed just before still counts then.
        in_view = lambda: drawn() == len(SCENES) and obs.process.display_census()[1] == 0  # noqa: E731
        self.check(wait_until(in_view, timeout=5),
                   "the tiles' pictures are drawn off screen while in view, and no display renders",
                   "%d drawn, displays %d live, %d enabled" % ((drawn(),) + obs.process.display_census()))
        d = self.desktop
        main = d.main_window()
        d.xdotool("windowminimize", "--sync", main[0])
        self.check(wait_until(lambda: drawn() == 0), "minimized, none of the tiles' pictures is drawn",
                   "%d drawn" % drawn())
        d.xdotool("windowactivate", "--sync", main[0])
        self.check(wait_until(lambda: drawn() == len(SCENES)), "restored, every tile's picture is drawn again",
                   "%d drawn" % drawn())
        self.check(wait_until(lambda: len(panel.tiles(d.shot())) == len(SCENES)),
                   "restored, every tile shows its scene again")

        self.toggle_scenes_dock()
        self.check(wait_until(lambda: drawn() == 0), "with the Scenes dock closed, none of the tiles' pictures is drawn",
                   "%d drawn" % drawn())
        self.toggle_scenes_dock()
        self.check(wait_until(lambda: drawn() == len(SCENES)),
                   "the Scenes dock opened again, every tile's picture is drawn again", "%d drawn" % drawn())
        self.check(wait_until(lambda: len(panel.tiles(d.shot())) == len(SCENES)),
                   "the Scenes dock opened again, every tile shows its scene again")

    def toggle_scenes_dock(self):
        self.toggle_dock("Scenes")

    def toggle_dock(self, dock):
        """Docks > `dock`, as a user closes or opens a dock."""
        d = self.desktop
        # A click while the host still lays its window out can open nothing.
        for attempt in range(3):
            before = d.top_levels()
            d.click(*self.menu_position(self.docks_menu_position))
            menu = d.new_popup(before)
            if menu:
                break
        else:
            raise RuntimeError("the Docks menu did not open")
        d.menu_keys(menu, *(["Down"] * DOCK_ENTRIES[dock] + ["Return"]))
        d.wait_closed(before)

    def check_rename_updates(self, obs, panel):
        tiles = panel.tiles(self.desktop.shot())
        t = tiles[1]
        before = self.desktop.shot().crop(t[0], t[1] + t[3], t[2], 50)
        obs.ws.call("SetSceneName", sceneName=SCENES[1][0], newSceneName="Renamed")
        wait_until(lambda: self.desktop.shot().crop(t[0], t[1] + t[3], t[2], 50).rgb != before.rgb)
        after = self.desktop.shot().crop(t[0], t[1] + t[3], t[2], 50)
        self.check(before.rgb != after.rgb, "renaming a scene in the host changes its tile's name")
        obs.ws.call("SetSceneName", sceneName="Renamed", newSceneName=SCENES[1][0])
        wait_until(lambda: self.desktop.shot().crop(t[0], t[1] + t[3], t[2], 50).rgb == before.rgb)
        again = self.desktop.shot().crop(t[0], t[1] + t[3], t[2], 50)
        self.check(again.rgb == before.rgb, "renaming it back shows the old name again")

    def click_tile(self, tile, done):
        """Clicks the middle of a tile's preview until `done` holds; a second
        click is allowed (and reported): on a loaded machine the X server may
        deliver the first one before the host has settled."""
        for attempt in range(2):
            self.desktop.click(tile[0] + tile[2] // 2, tile[1] + tile[3] // 2)
            if wait_until(done, timeout=6):
                if attempt:
                    print("note: the tile needed a second click", flush=True)
                return

    def open_box(self, position):
        d = self.desktop
        for attempt in range(2):
            before = d.top_levels()
            d.click(*position)
            popup = d.new_popup(before)
            if popup:
                return popup
        return None

    def choose_in_box(self, position, what, entries, index):
        """Opens one of the panel's boxes and chooses its entry `index` with
        the keyboard (up past its `entries` first); returns once its list has
        closed."""
        before = self.desktop.top_levels()
        if not self.open_box(position):
            self.check(False, "the %s opens" % what)
            return
        self.desktop.keys(*(["Up"] * entries + ["Down"] * index + ["Return"]))
        self.desktop.wait_closed(before)

    def choose_mode(self, obs, panel, mode):
        self.choose_in_box(self.mode_box_position, "mode box", 4, mode)

    def choose_fixed_scene(self, obs, panel, index):
        if not self.fixed_box_position and not self.locate_fixed_box():
            self.check(False, "the fixed-scene box is found")
            return
        self.choose_in_box(self.fixed_box_position, "fixed-scene box", 8, index)

    def single_preview_colour(self, panel):
        displays = wait_until(lambda: (lambda d: d if len(d) == 1 else None)(panel.dock_displays()))
        if not displays:
            return None
        x, y, w, h = displays[0]
        return sample(self.desktop.shot(), x + w // 2, y + h // 2)

    def check_single_preview(self, obs, panel, scene, what):
        if isinstance(scene, str):
            scene = (scene, dict(SCENES + [EXTRA_SCENE])[scene])
        colour = wait_until(lambda: (lambda c: c if near(c, scene[1]) else None)(self.single_preview_colour(panel)))
        colour = colour or self.single_preview_colour(panel)
        self.check(near(colour, scene[1]), what, "colour %s, want %s (%s)" % (colour, scene[1], scene[0]))

    def wait_program_shown(self, obs, scene):
        """Waits until the host's own preview (studio mode off) shows `scene`,
        the program scene just set."""
        wait_until(lambda: near(obs.host_preview_colour(), scene[1]))

    def check_single_modes(self, obs, panel):
        # Studio mode is on; the program and preview scenes differ.
        obs.ws.call("SetCurrentProgramScene", sceneName=SCENES[2][0])
        obs.ws.call("SetCurrentPreviewScene", sceneName=SCENES[0][0])
        wait_until(lambda: panel.tile_mark(SCENES[2][0]) == "program" and panel.tile_mark(SCENES[0][0]) == "preview")
        program, preview = obs.program(), obs.preview()
        self.check(program != preview, "studio mode with different program and preview scenes",
                   "%s / %s" % (program, preview))
        self.choose_mode(obs, panel, MODE_PROGRAM)
        self.check_single_preview(obs, panel, program, "follow program shows the program scene")
        self.choose_mode(obs, panel, MODE_PREVIEW)
        self.check_single_preview(obs, panel, preview, "follow preview shows the preview scene in studio mode")
        self.desktop.shot("follow-preview-studio")
        obs.ws.call("SetStudioModeEnabled", studioModeEnabled=False)
        self.check_single_preview(obs, panel, obs.program(), "follow preview outside studio mode shows the program")
        self.desktop.shot("follow-preview-fallback")
        self.choose_mode(obs, panel, MODE_FIXED)
        self.choose_fixed_scene(obs, panel, 1)
        self.check_single_preview(obs, panel, SCENES[1], "fixed scene shows the chosen scene")
        obs.ws.call("SetStudioModeEnabled", studioModeEnabled=True)
        self.choose_mode(obs, panel, MODE_ALL)
        self.check(wait_until(lambda: len(panel.pictures()) == len(SCENES)), "all scenes brings the grid back")

    def check_f2(self, obs, panel):
        obs.ws.call("SetStudioModeEnabled", studioModeEnabled=False)
        wait_until(lambda: len(panel.host_displays()) == 1)
        tiles = panel.tiles(self.desktop.shot())
        program = obs.program()
        t = tiles[obs.host_order().index(program)]
        # A click on the program tile puts the keyboard's focus in the dock.
        self.desktop.click(t[0] + t[2] // 2, t[1] + t[3] // 2)
        self.desktop.keys("F2")
        # The host's list is back, its editor open on the scene's name.
        wait_until(lambda: not panel.pictures())
        self.desktop.keys("ctrl+a")
        self.desktop.type_text("Fresh")
        self.desktop.keys("Return")
        wait_until(lambda: "Fresh" in obs.host_order())
        order = obs.host_order()
        self.check("Fresh" in order and program not in order, "F2 in the panel renames the current scene",
                   "scenes %s" % order)
        self.check(not panel.pictures(), "F2 brings the host's list back for the rename")
        if "Fresh" in order:
            obs.ws.call("SetSceneName", sceneName="Fresh", newSceneName=program)
        self.enter_live_view(obs)
        self.check(wait_until(lambda: len(panel.pictures()) == len(SCENES)),
                   "the live-preview entry brings the panel back")

    # --- drag to reorder ---------------------------------------------------------

    def multiview_window(self):
        """The host's Multiview projector window, as (id, name, width,
        height, x, y), or None."""
        d = self.desktop
        return next((w for w in d.windows() if "Multiview" in w[1] and d.viewable(w[0])), None)

    def open_multiview(self):
        """View > Open Multiview > New window, by keys; returns the
        projector's window once shown, or None."""
        d = self.desktop
        closed = d.top_levels()
        for attempt in range(3):
            d.click(*self.menu_position(self.view_menu_position))
            menu = d.new_popup(closed)
            if menu:
                break
            time.sleep(1)
        else:
            return None
        # Open Multiview is the entry before the last; its submenu lists each screen, then a new window.
        before = d.top_levels()
        d.menu_keys(menu, "Up", "Up", "Right")
        submenu = d.new_popup(before)
        if not submenu:
            d.close_popups(closed)
            return None
        d.menu_keys(submenu, "Down", "Return")
        window = wait_until(self.multiview_window, timeout=10)
        if not window:
            return None
        # Right of the main window, which a click raises over it.
        main = d.main_window()
        x = main[4] + main[2]
        width = d.shot().width - x
        d.xdotool("windowmove", "--sync", window[0], x, 0)
        d.xdotool("windowsize", "--sync", window[0], width, width * 9 // 16)
        return wait_until(lambda: (lambda w: w if w and w[4] >= x else None)(self.multiview_window()), timeout=5)

    def close_multiview(self, window):
        self.close_window(window, lambda: self.multiview_window() is None, "the Multiview")

    def close_window(self, window, closed, what):
        """Escape in a window of the host (a projector, a dialog), as a user
        closes it, until `closed()` holds. Another Escape is allowed (and
        reported): the host can take the key before it has made the window
        it was just given active, and then drop it."""
        d = self.desktop
        for attempt in range(2):
            d.xdotool("windowactivate", "--sync", window[0])
            d.keys("Escape")
            if wait_until(closed, timeout=3):
                if attempt:
                    print("note: %s needed a second Escape" % what, flush=True)
                break
        self.check(closed(), "Escape closes %s" % what)

    def multiview_order(self, window):
        """The scenes of the Multiview's cells in their order, read from the screen."""
        _, _, w, h, x, y = window
        return multiview_scenes(self.desktop.shot().crop(x, y, w, h), dict(SCENES))

    def drag_tile(self, source, target, picture, before=True, held=None):
        """Drags the tile `source` from the middle of its picture onto the
        picture of `target`, on the side where it goes before (or after) it,
        as a hand drags; `picture` is the screen before. Returns whether the
        drop marker showed in the gap on that side of `target` while the
        button was down; `held` is called then."""
        d = self.desktop
        points = drop_marker_points(picture, target, before)
        baseline = [picture.pixel(x, y) for x, y in points]
        seen = []

        def hold():
            seen.append(bool(wait_until(lambda: marker_shown(d.pixels(points), baseline), timeout=3)))
            if held:
                held(lambda: marker_shown(d.pixels(points), baseline))

        d.drag((source[0] + source[2] // 2, source[1] + source[3] // 2), drop_point(target, before), hold)
        return seen[0]

    def grid_order(self, panel):
        """The scenes of the tiles in view, read from their colours."""
        return scene_names(panel.tiles(self.desktop.shot()), dict(SCENES))

    @contextlib.contextmanager
    def multiview_open(self):
        """The host's Multiview (open_multiview), or None when it did not
        open, for as long as the block lasts; then closed with Escape."""
        multiview = self.open_multiview()
        self.check(multiview is not None, "View > Open Multiview > New window opens the host's Multiview")
        try:
            yield multiview
        finally:
            if multiview:
                self.close_multiview(multiview)

    def check_drag_reorder(self, obs, panel, multiview):
        """Studio mode, the host's Multiview open (or None): a tile of the
        second row dragged to the place before the preview's tile, in the
        first. The host's list, the grid and the Multiview take the new order;
        program and preview stay. Then a drag cancelled with Escape. Returns
        the new order, which a later start must keep, or None."""
        d = self.desktop
        obs.ws.call("SetStudioModeEnabled", studioModeEnabled=True)
        program, preview = SCENES[0][0], SCENES[1][0]
        obs.ws.call("SetCurrentProgramScene", sceneName=program)
        obs.ws.call("SetCurrentPreviewScene", sceneName=preview)
        wait_until(lambda: panel.tile_mark(program) == "program" and panel.tile_mark(preview) == "preview")
        order = obs.host_order()
        if multiview:
            shown = wait_until(lambda: self.multiview_order(multiview) == order)
            d.shot("multiview-before-drag")
            self.check(shown, "the Multiview shows the scenes in host order",
                       "shows %s, host order %s" % (self.multiview_order(multiview), order))
        picture = d.shot()
        tiles = panel.tiles(picture)
        moved = SCENES[3][0]
        if scene_names(tiles, dict(SCENES)) != order:
            self.check(False, "before the drag every tile is in view, in host order",
                       "seen %s, host order %s" % (scene_names(tiles, dict(SCENES)), order))
            return None
        want = dropped(order, moved, preview)
        marker = self.drag_tile(tiles[order.index(moved)], tiles[order.index(preview)], picture)
        self.check(marker, "a tile dragged past the drag distance shows the drop marker in the gap where it goes")
        check_drop(self.check, want, obs.host_order, lambda: self.grid_order(panel),
                   lambda: (obs.program(), obs.preview()), (program, preview),
                   multiview and (lambda: self.multiview_order(multiview)))
        d.shot("dragged")
        # The marks go with their scenes.
        self.check_grid(obs, panel, studio=True, shot_name="dragged")
        self.check_drag_cancelled(obs, panel)
        return want

    def check_drag_cancelled(self, obs, panel):
        """The last tile dragged before the first, and Escape pressed with
        the button still down: the marker goes, and the release neither
        moves a scene nor switches one."""
        d = self.desktop
        order = obs.host_order()
        program, preview = obs.program(), obs.preview()
        picture = d.shot()
        tiles = panel.tiles(picture)
        if len(tiles) < 2:
            self.check(False, "before the cancelled drag the tiles are in view", "%d tiles" % len(tiles))
            return
        gone = []

        def escape(marker):
            d.xdotool("keydown", "Escape")
            d.xdotool("keyup", "Escape")
            gone.append(bool(wait_until(lambda: not marker(), timeout=3)))

        marker = self.drag_tile(tiles[-1], tiles[0], picture, held=escape)
        self.check(marker and gone[0], "Escape during a drag takes the drop marker away",
                   "marker %s, then gone %s" % (marker, gone[0]))
        # Nothing may happen now: the release must not drop, nor click.
        time.sleep(1.5)
        self.check(obs.host_order() == order, "after Escape the release moves nothing in the host's list",
                   "host order %s, before %s" % (obs.host_order(), order))
        self.check(self.grid_order(panel) == order, "after Escape the grid keeps its order",
                   "seen %s" % self.grid_order(panel))
        self.check(obs.program() == program and obs.preview() == preview,
                   "after Escape the release switches nothing",
                   "program %s, preview %s" % (obs.program(), obs.preview()))

    # --- a tile's own menu -------------------------------------------------------

    def tile_of(self, panel, scene):
        """The tile of `scene` (found by its colour) in view, or None."""
        colour = dict(SCENES + [EXTRA_SCENE])[scene]
        return next((t for t in panel.tiles(self.desktop.shot()) if near(t[4], colour)), None)

    def tile_menu(self, panel, scene, *keys):
        """A right-click on the tile of `scene` (by its colour), then `keys`
        in its menu; returns once the menu has gone, whether it opened."""
        d = self.desktop
        tile = self.tile_of(panel, scene)
        if not tile:
            d.shot("tile-menu-missing-tile")
            self.check(False, "the tile of %s is in view for its menu" % scene)
            return False
        before = d.top_levels()
        d.click(tile[0] + tile[2] // 2, tile[1] + tile[3] // 2, button=3)
        menu = d.new_popup(before)
        if not self.check(menu is not None, "a right-click on the tile of %s opens its menu" % scene):
            return False
        d.menu_keys(menu, *keys)
        # The menu goes, and its submenu with it; a window that an entry opens may stay.
        return bool(wait_until(lambda: menu not in [geometry(w) for w in d.top_levels()], timeout=5))

    def check_on_air(self, obs, before, what):
        now = (obs.program(), obs.preview())
        self.check(now == before, "%s changes neither program nor preview" % what,
                   "program and preview %s, before %s" % (now, before))

    def check_multiview_choice(self, obs, panel, multiview):
        """A tile's Show in Multiview off, on a scene on neither program nor
        preview: the host's open Multiview drops the scene's cell at once,
        and the saved collection has the scene's setting off; on again, its
        cell is back in its place."""
        order = obs.host_order()
        on_air = (obs.program(), obs.preview())
        scene = next(n for n in order if n not in on_air)
        for shown, want in ((False, [n for n in order if n != scene]), (True, order)):
            what = "Show in Multiview %s for %s" % ("on" if shown else "off", scene)
            self.tile_menu(panel, scene, *tile_entry_keys("multiview", studio=on_air[1] is not None), "Return")
            self.check(wait_until(lambda: self.multiview_order(multiview) == want, timeout=5),
                       "%s: the host's Multiview shows %s" % (what, want), "shows %s" % self.multiview_order(multiview))
            saved = lambda: shown_in_multiview(saved_collection(self.root), scene)  # noqa: E731
            self.check(wait_until(lambda: saved() is shown, timeout=5),
                       "%s: the saved collection has the scene's show_in_multiview %s" % (what, shown),
                       "saved %s" % saved())
            self.check_on_air(obs, on_air, what)

    def check_tile_menu(self, obs, panel):
        """A tile's own menu (studio mode on, as the drag left it), on a scene
        on neither program nor preview: its windowed projector, a screenshot,
        its filters, a rename and an empty one, hiding the last scene; then
        switching locked and unlocked from the panel's entries. Only the
        unlocked click switches."""
        order = obs.host_order()
        on_air = (obs.program(), obs.preview())
        scene = next(n for n in order if n not in on_air)
        self.check_projector(obs, panel, scene, on_air)
        self.check_screenshot(obs, panel, scene, on_air)
        self.check_filters(obs, panel, scene, on_air)
        self.check_menu_rename(obs, panel, scene, on_air)
        # The last in host order, so that later checks find the others' tiles in their places.
        if order[-1] not in on_air:
            self.check_hide(obs, panel, order[-1], on_air)
        self.check_locked(obs, panel, scene, on_air)

    def check_projector(self, obs, panel, scene, on_air):
        """Open projector > Windowed projector: the host's projector window of
        the scene, not full screen, showing it; closed with Escape."""
        d = self.desktop
        keys = tile_entry_keys("projector", studio=on_air[1] is not None) + ["Right"] + ["Down"] * MONITORS + ["Return"]
        self.tile_menu(panel, scene, *keys)
        # Any projector but the Multiview: one of another kind or scene is closed too.
        window = wait_until(lambda: d.named_window(lambda t: "Projector" in t and "Multiview" not in t), timeout=10)
        screen = d.shot()
        self.check(window is not None and window[1][1:-1] in [t % scene for t in PROJECTOR_TITLES]
                   and window[2] < screen.width and window[3] < screen.height,
                   "Open projector > Windowed projector opens the host's windowed projector of the tile's scene",
                   "window %s" % (window,))
        if not window:
            return
        _, title, w, h, x, y = window
        self.check(wait_until(lambda: near(sample(d.shot(), x + w // 2, y + h // 2), dict(SCENES)[scene]), timeout=5),
                   "the projector shows the tile's scene", "colour %s" % (sample(d.shot(), x + w // 2, y + h // 2),))
        d.shot("tile-projector")
        self.close_window(window, lambda: d.named_window(title[1:-1]) is None, "the projector")
        self.check_on_air(obs, on_air, "the windowed projector")

    def check_screenshot(self, obs, panel, scene, on_air):
        """Screenshot: a PNG of the tile's scene, at the canvas's size, in
        the folder the profile names, which the host's log says it saved."""
        before = screenshots(self.root)
        self.tile_menu(panel, scene, *tile_entry_keys("screenshot", studio=on_air[1] is not None), "Return")
        path = wait_until(lambda: saved_screenshot(self.root, before, obs.log()), timeout=10)
        self.check(path is not None, "Screenshot: the host saves a PNG into its screenshot folder",
                   "files %s, before %s" % (screenshots(self.root), before))
        if path:
            picture = PngPicture(path)
            size, colour = (picture.width, picture.height), picture.pixel(picture.width // 2, picture.height // 4)
            self.check(size == CANVAS and near(colour, dict(SCENES)[scene], 8), "the screenshot shows the tile's scene",
                       "%s: %dx%d, colour %s" % (os.path.basename(path), size[0], size[1], colour))
        self.check_on_air(obs, on_air, "Screenshot")

    def check_filters(self, obs, panel, scene, on_air):
        """Filters: the host's filters dialog of the tile's scene; closed with Escape."""
        d = self.desktop
        self.tile_menu(panel, scene, *tile_entry_keys("filters", studio=on_air[1] is not None), "Return")
        # Any filters dialog: one of another source is closed too.
        window = wait_until(lambda: d.named_window(lambda t: t.startswith(FILTERS_TITLE.split("%")[0])), timeout=10)
        self.check(window is not None and window[1][1:-1] == FILTERS_TITLE % scene,
                   "Filters opens the host's filters dialog of the tile's scene", "window %s" % (window,))
        if window:
            d.shot("tile-filters")
            self.close_window(window, lambda: d.named_window(window[1][1:-1]) is None, "the filters dialog")
        self.check_on_air(obs, on_air, "Filters")

    def check_menu_rename(self, obs, panel, scene, on_air):
        """Rename: an editor over the tile's name, a new name typed over the
        selected one, Enter: the host's list and its saved collection have
        it. Then an empty name: refused with a message box, which Return
        closes, and the name stays. The scene gets its name back from the host."""
        d = self.desktop

        def name_area():
            tile = self.tile_of(panel, scene)
            return tile and d.shot().crop(tile[0], tile[1] + tile[3], tile[2], 40).rgb

        def edit(typed):
            """Types over the selected name (an empty one: deletes it), and Enter."""
            shown = name_area()
            self.tile_menu(panel, scene, *tile_entry_keys("rename", studio=on_air[1] is not None), "Return")
            self.check(wait_until(lambda: name_area() != shown, timeout=5),
                       "Rename opens an editor over the tile's name")
            if typed:
                d.type_text(typed)
            else:
                d.keys("BackSpace")
            d.keys("Return")

        edit(NEW_NAME)
        renamed = [NEW_NAME if n == scene else n for n in obs.host_order()]
        self.check(wait_until(lambda: obs.host_order() == renamed, timeout=5),
                   "Rename: the name typed and Enter rename the scene in the host's list", "%s" % obs.host_order())
        saved = lambda: [s["name"] for s in (saved_collection(self.root) or {}).get("sources", [])  # noqa: E731
                         if s.get("id") == "scene"]
        self.check(wait_until(lambda: NEW_NAME in saved() and scene not in saved(), timeout=10),
                   "Rename: the host saves the collection with the new name", "saved scenes %s" % saved())
        self.check_on_air(obs, on_air, "Rename")
        edit("")
        box = wait_until(lambda: d.named_window(NO_NAME_TITLE), timeout=5)
        self.check(box is not None, "Rename: an empty name is refused with a message box")
        if box:
            d.shot("rename-empty")
            d.keys("Return")
            self.check(wait_until(lambda: d.named_window(NO_NAME_TITLE) is None, timeout=5),
                       "Return closes the message box")
        self.check(obs.host_order() == renamed, "Rename: after an empty name the scene keeps its name",
                   "%s" % obs.host_order())
        self.check_on_air(obs, on_air, "an empty rename")
        if NEW_NAME in obs.host_order():
            obs.ws.call("SetSceneName", sceneName=NEW_NAME, newSceneName=scene)
            wait_until(lambda: scene in obs.host_order())

    def text_rows(self, picture, top):
        """The rows of the dock from `top` down, 300 of them, where something
        other than one plain colour is drawn, left of the grid's scroll bar."""
        right = self.dock_right - 24
        rows = set()
        for y in range(top, min(picture.height, top + 300)):
            first = picture.pixel(4, y)
            if any(not near(picture.pixel(x, y), first, 16) for x in range(4, right, 2)):
                rows.add(y)
        return rows

    def below_tiles(self, panel, picture):
        """The first row below the tiles' names: where the grid's status line can show."""
        return max(t[1] + t[3] for t in panel.tiles(picture)) + 64

    def check_hide(self, obs, panel, scene, on_air):
        """Hide in this panel: the scene's tile goes and the others stay in
        host order; a status line (that counts the hidden scene) shows below
        them; the module's saved data in the collection has the scene hidden.
        A later start keeps it hidden (run_restart)."""
        d = self.desktop
        order = obs.host_order()
        before = d.shot()
        self.tile_menu(panel, scene, *tile_entry_keys("hide", studio=on_air[1] is not None), "Return")
        want = [n for n in order if n != scene]
        if self.check(wait_until(lambda: self.grid_order(panel) == want, timeout=5),
                      "Hide in this panel: the scene's tile goes, the others stay in host order",
                      "seen %s, want %s" % (self.grid_order(panel), want)):
            self.hidden = [scene]
        after = d.shot("hidden")
        top = self.below_tiles(panel, after)
        shown = sorted(self.text_rows(after, top) - self.text_rows(before, top))
        if self.check(4 <= len(shown) <= 40, "Hide in this panel: a status line shows below the grid",
                      "%d rows of new text from y %d" % (len(shown), top)):
            self.status_rows = (shown[0], shown[-1])
        saved = lambda: hidden_scenes(saved_collection(self.root))  # noqa: E731
        self.check(wait_until(lambda: saved() == [scene], timeout=5),
                   "Hide in this panel: the collection is saved with the scene hidden", "hidden %s" % saved())
        self.check_on_air(obs, on_air, "Hide in this panel")

    def choose_click_behaviour(self, panel, scene, choice, stored):
        """Click Behavior > entry `choice` (0-based) from the panel's entries
        of the menu of the tile of `scene`; returns whether the user's
        configuration has `stored` then."""
        keys = panel_entry_keys("click_behaviour") + ["Right"] + ["Down"] * choice + ["Return"]
        self.tile_menu(panel, scene, *keys)
        return wait_until(lambda: user_setting(self.root, "Vantelo", "ClickAction") == stored, timeout=5)

    def check_locked(self, obs, panel, scene, on_air):
        """Switching locked: the lock's mark shows above the grid (its tiles
        go down), a click on a tile tells in the status line that switching
        is locked, and neither it nor a double-click switches. A click
        switches the scene to preview again once A click switches is chosen."""
        d = self.desktop
        top = lambda: (self.tile_of(panel, scene) or (0, -1))[1]  # noqa: E731
        unlocked = top()
        self.check(self.choose_click_behaviour(panel, scene, 2, "Locked"),
                   "Click Behavior > Switching locked is stored in the user's configuration")
        self.check(wait_until(lambda: top() > unlocked, timeout=5), "Switching locked: its mark shows above the grid",
                   "tile at y %d, %d before" % (top(), unlocked))
        self.check_on_air(obs, on_air, "choosing Switching locked")
        tile = self.tile_of(panel, scene)
        if not tile:
            self.check(False, "the tile of %s is in view while switching is locked" % scene)
            return
        x, y = tile[0] + tile[2] // 2, tile[1] + tile[3] // 2

        def status():
            """The status line, where Hide in this panel found it, and above it: a longer text takes more lines."""
            first, last = self.status_rows
            return d.shot().crop(4, first - 40, self.dock_right - 28, last - first + 41).rgb

        shown = self.status_rows and status()
        d.click(x, y)
        self.check(shown and wait_until(lambda: status() != shown, timeout=3),
                   "Switching locked: a click on a tile tells in the status line that switching is locked",
                   "status line at rows %s" % (self.status_rows,))
        d.shot("locked-click")
        self.check_on_air(obs, on_air, "a click with switching locked")
        d.xdotool("click", "--repeat", 2, "--delay", 80, 1)
        # Nothing may happen; a switch would follow the double-click at once.
        time.sleep(1)
        self.check_on_air(obs, on_air, "a double-click with switching locked")
        self.check(self.choose_click_behaviour(panel, scene, 0, "Click"),
                   "Click Behavior > A click switches is stored in the user's configuration")
        self.check(wait_until(lambda: top() == unlocked, timeout=5), "A click switches: the lock's mark goes",
                   "tile at y %d, %d before" % (top(), unlocked))
        self.click_tile(self.tile_of(panel, scene) or tile, lambda: obs.preview() == scene)
        self.check((obs.program(), obs.preview()) == (on_air[0], scene),
                   "A click switches: a click on a tile puts its scene on preview again",
                   "program %s, preview %s" % (obs.program(), obs.preview()))

    def check_order_kept(self, obs, panel):
        """The order of the main run's drop, after a restart: in the host's list and in the grid."""
        if not self.dragged_order:
            return
        want = self.dragged_order
        self.check(obs.host_order() == want, "after a restart the host's list keeps the dropped order",
                   "host order %s, want %s" % (obs.host_order(), want))
        shown = [n for n in want if n not in self.hidden]
        self.check(wait_until(lambda: self.grid_order(panel) == shown, timeout=5),
                   "after a restart the grid shows the dropped order",
                   "seen %s, want %s" % (self.grid_order(panel), shown))

    # --- the grid's own controls -----------------------------------------------

    def set_user_setting(self, section, key, value):
        """One value of the user's configuration, set between two starts; the
        rest of the file stays exactly as the host wrote it."""
        path = self.root.config("user.ini")
        with open(path) as f:
            text = f.read()
        text = re.sub(r"(?m)^%s=[^\n]*\n" % re.escape(key), "", text)
        header = "[%s]\n" % section
        if header not in text:
            text += "\n" + header
        text = text.replace(header, header + "%s=%s\n" % (key, value), 1)
        with open(path, "w") as f:
            f.write(text)

    def check_grid_controls(self, obs, panel):
        self.check_tile_size(obs, panel)
        self.check_thumbnail_refresh(obs, panel)
        self.check_keyboard(obs, panel)
        self.check_filter(obs, panel)
        self.check_double_click(obs, panel, transition=False)

    def ctrl_wheel(self, panel, button, done):
        """Ctrl + one notch of the wheel over the first tile in view (button 4
        away from the user, 5 towards) until `done` holds; up to two more tries
        are allowed (and reported), as for clicks: on a loaded machine the
        wheel may reach the host before the held Ctrl has."""
        d = self.desktop
        for attempt in range(3):
            tiles = panel.tiles(d.shot())
            if not tiles:
                return False
            d.xdotool("mousemove", tiles[0][0] + tiles[0][2] // 2, tiles[0][1] + tiles[0][3] // 2)
            time.sleep(0.3)
            d.xdotool("keydown", "ctrl")
            try:
                time.sleep(0.3)
                d.xdotool("click", button)
                time.sleep(0.3)
            finally:
                d.xdotool("keyup", "ctrl")
            if wait_until(done, timeout=5):
                if attempt:
                    print("note: Ctrl + wheel needed %d notches" % (attempt + 1), flush=True)
                return True
        return False

    def check_tile_size(self, obs, panel):
        """Small from the panel's context menu, then Ctrl + wheel through
        Medium to Large and back to Medium, the size a later start expects."""
        d = self.desktop
        medium = panel.columns()
        t = panel.tiles(d.shot())[0]
        before = d.top_levels()
        d.click(t[0] + t[2] // 2, t[1] + t[3] // 2, button=3)
        menu = d.new_popup(before)
        self.check(menu is not None, "a right-click on a tile opens its menu, with the panel's entries")
        if menu:
            # The tile size's submenu opens on Small.
            d.menu_keys(menu, *panel_entry_keys("tile_size"), "Right", "Return")
            d.wait_closed(before)
            wait_until(lambda: panel.columns() != medium, timeout=5)
        small = panel.columns()
        d.shot("tile-size-small")
        self.check(small > medium, "Small from the panel's menu gives more columns at once",
                   "%d columns, %d at Medium" % (small, medium))
        self.check("TileSize=Small" in self.config.user_ini(), "the choice is stored in the user's configuration")

        self.check(self.ctrl_wheel(panel, 4, lambda: panel.columns() == medium),
                   "Ctrl + wheel away gives Medium again, the grid as before", "%d columns" % panel.columns())
        self.ctrl_wheel(panel, 4, lambda: panel.columns() < medium)
        d.shot("tile-size-large")
        self.check(panel.columns() < medium, "Ctrl + wheel away again gives Large, fewer columns",
                   "%d columns, %d at Medium" % (panel.columns(), medium))
        self.check(self.ctrl_wheel(panel, 5, lambda: panel.columns() == medium),
                   "Ctrl + wheel towards the user gives Medium back", "%d columns" % panel.columns())
        self.check("TileSize=Medium" in self.config.user_ini(), "Medium is stored for the next start")

    def choose_refresh(self, panel, *keys):
        """The thumbnail refresh from the panel's entries of a tile's menu:
        `keys` move in its submenu, which opens on Automatic."""
        d = self.desktop
        t = panel.tiles(d.shot())[0]
        before = d.top_levels()
        d.click(t[0] + t[2] // 2, t[1] + t[3] // 2, button=3)
        menu = d.new_popup(before)
        if menu:
            d.menu_keys(menu, *panel_entry_keys("thumbnail_refresh"), "Right", *keys, "Return")
            # Gone before the next right-click, which a menu still closing would take for itself.
            d.wait_closed(before)
        return menu is not None

    def check_thumbnail_refresh(self, obs, panel):
        """Ten a second from the panel's menu, every frame, then Automatic again."""
        shown = len(panel.pictures())
        for keys, stored in ((("Down", "Down", "Down"), "TenPerSecond"), (("Down",), "EveryFrame"),
                             ((), "Automatic")):
            self.check(self.choose_refresh(panel, *keys),
                       "a right-click on a tile opens its menu, with the panel's entries")
            line = "ThumbnailRefresh=" + stored
            self.check(wait_until(lambda: line in self.config.user_ini(), timeout=5),
                       "the thumbnail refresh is stored in the user's configuration", line)
            self.check(wait_until(lambda: len(panel.pictures()) == shown, timeout=5),
                       "the tiles keep their pictures", "%d of %d" % (len(panel.pictures()), shown))

    def focus_strips(self, picture, tiles):
        """Per tile, the pixels between its preview and its state border,
        where the keyboard's frame is drawn, from the picture's left edge
        found to the pixel."""
        strips = []
        for tile in tiles:
            x, y, h = picture_edges(picture, tile)[0], tile[1], tile[3]
            strips.append([picture.pixel(px, py) for px in (x - 5, x - 4) for py in range(y + 2, y + h - 2)])
        return strips

    def focused_tiles(self, baseline, panel):
        """Indexes of the tiles whose frame area differs from `baseline`."""
        picture = self.desktop.shot()
        now = self.focus_strips(picture, panel.tiles(picture))
        return [i for i, (a, b) in enumerate(zip(baseline, now))
                if sum(not near(p, q, 20) for p, q in zip(a, b)) > len(a) // 4]

    def check_keyboard(self, obs, panel):
        """From the mode box, Tab enters the grid on the preview tile (studio
        mode is on); the arrows and End move the frame; Return and space put
        the focused scene on preview; Tab leaves."""
        d = self.desktop
        order = obs.host_order()
        preview = obs.preview()
        baseline_shot = d.shot()
        baseline = self.focus_strips(baseline_shot, panel.tiles(baseline_shot))
        # A click on the mode box and Escape leave the keyboard on the box.
        before = d.top_levels()
        if not self.open_box(self.mode_box_position):
            self.check(False, "the mode box opens")
            return
        d.keys("Escape")
        d.wait_closed(before)
        d.keys("Tab")
        wait_until(lambda: self.focused_tiles(baseline, panel) == [order.index(preview)], timeout=3)
        d.shot("keyboard-tab")
        self.check(self.focused_tiles(baseline, panel) == [order.index(preview)],
                   "Tab enters the grid on the preview tile, drawn with a frame of its own",
                   "framed %s, preview at %d" % (self.focused_tiles(baseline, panel), order.index(preview)))

        seen = []

        def marks_kept():
            """Whether every tile in view shows the mark it had before; both lists kept in `seen`."""
            shot = d.shot()
            tiles = panel.tiles(shot)
            seen[:] = [[panel.mark(shot, t) for t in tiles], [panel.mark(baseline_shot, t) for t in tiles]]
            return seen[0] == seen[1]

        # Where the mode box's list lay, the host repaints the tiles' frames in
        # its own time: under load the first shot can still miss a mark there.
        self.check(wait_until(marks_kept, timeout=3),
                   "the keyboard's frame leaves the program and preview marks as they are",
                   "marks %s, before %s" % tuple(seen))

        target = (order.index(preview) + 1) % len(order)
        d.keys("Home", *(["Right"] * target))
        wait_until(lambda: self.focused_tiles(baseline, panel) == [target], timeout=3)
        self.check(self.focused_tiles(baseline, panel) == [target], "the arrow keys move the frame in grid order",
                   "framed %s, want %d" % (self.focused_tiles(baseline, panel), target))
        d.keys("Return")
        self.check(wait_until(lambda: obs.preview() == order[target], timeout=5),
                   "Return on a tile puts its scene on preview", "preview %s" % obs.preview())
        d.keys("End")
        wait_until(lambda: self.focused_tiles(baseline, panel) == [len(order) - 1], timeout=3)
        d.shot("keyboard-end")
        d.keys("space")
        self.check(wait_until(lambda: obs.preview() == order[-1], timeout=5),
                   "End and space put the last scene on preview", "preview %s" % obs.preview())
        d.keys("Tab")
        wait_until(lambda: self.focused_tiles(baseline, panel) == [], timeout=3)
        framed = self.focused_tiles(baseline, panel)
        self.check(framed == [], "Tab leaves the grid", "framed %s" % framed)

    def check_filter(self, obs, panel):
        """Back into the grid with Shift+Tab (the keyboard check left it with
        Tab), three letters of one scene's name, Return: in studio mode that
        scene goes to preview. Escape brings every tile back."""
        d = self.desktop
        target, colour = SCENES[2]
        obs.ws.call("SetCurrentPreviewScene", sceneName=SCENES[0][0])
        wait_until(lambda: obs.preview() == SCENES[0][0])
        d.keys("shift+Tab")
        d.type_text(target[1:4].lower())

        def shown():
            return [t[4] for t in panel.tiles(d.shot())]

        only = wait_until(lambda: (lambda c: c if len(c) == 1 else None)(shown()), timeout=5)
        d.shot("filter-typed")
        self.check(only is not None and near(only[0], colour),
                   "three letters typed into the grid leave only that scene's tile", "tiles %s" % (shown(),))
        d.keys("Return")
        self.check(wait_until(lambda: obs.preview() == target, timeout=5),
                   "Return puts the one scene left on preview", "preview %s" % obs.preview())
        d.keys("Escape")
        self.check(wait_until(lambda: len(shown()) == len(SCENES), timeout=5),
                   "Escape brings every tile back", "%d tiles" % len(shown()))
        self.check_grid(obs, panel, studio=True, shot_name="filter-closed")

    def check_double_click(self, obs, panel, transition):
        """In studio mode a double-click on a tile: with the host's
        TransitionOnDoubleClick on, its scene goes to program; off, to preview
        only."""
        obs.ws.call("SetStudioModeEnabled", studioModeEnabled=True)
        obs.ws.call("SetCurrentProgramScene", sceneName=SCENES[0][0])
        obs.ws.call("SetCurrentPreviewScene", sceneName=SCENES[1][0])
        wait_until(lambda: panel.tile_mark(SCENES[0][0]) == "program" and panel.tile_mark(SCENES[1][0]) == "preview")
        target = SCENES[3][0]
        tiles = panel.tiles(self.desktop.shot())
        order = obs.host_order()
        if len(tiles) <= order.index(target):
            self.desktop.shot("double-click-missing-tile")
            self.check(False, "the tile to double-click is in view", "%d tiles" % len(tiles))
            return
        x, y, w, h, _ = tiles[order.index(target)]
        self.desktop.xdotool("mousemove", x + w // 2, y + h // 2)
        time.sleep(0.3)
        self.desktop.xdotool("click", "--repeat", 2, "--delay", 80, 1)
        if transition:
            ok = wait_until(lambda: obs.program() == target, timeout=6)
            self.desktop.shot("double-click-transition")
            self.check(ok, "with Transition on double click, a double-click puts the tile's scene on program",
                       "program %s" % obs.program())
        else:
            wait_until(lambda: obs.preview() == target, timeout=6)
            # Nothing more must happen: the double-click's second press may not go to program.
            time.sleep(1.5)
            self.desktop.shot("double-click-no-transition")
            self.check(obs.preview() == target and obs.program() == SCENES[0][0],
                       "without the setting a double-click only puts the scene on preview",
                       "program %s, preview %s" % (obs.program(), obs.preview()))

    # --- later starts ---------------------------------------------------------

    def run_restart(self):
        print("--- the host started again", flush=True)
        obs = ObsUnderTest(self, name="restart")
        panel = Panel(obs)
        displays = wait_until(lambda: (lambda d: d if len(d) == 1 else None)(panel.dock_displays()))
        displays = displays or panel.dock_displays()
        self.check(len(displays) == 1, "after a restart the panel is back, in a single-preview mode",
                   "%d displays" % len(displays))
        # The host draws its displays newest first: one drawn after its own large preview waits for the X server.
        self.check(obs.process.early_displays() == 0,
                   "the panel's display is made after the host's own preview, so the host draws it first",
                   obs.process.census())
        obs.ws.call("SetCurrentProgramScene", sceneName=SCENES[0][0])
        self.wait_program_shown(obs, SCENES[0])
        self.check_single_preview(obs, panel, SCENES[3], "after a restart the fixed scene is shown again")
        self.choose_mode(obs, panel, MODE_ALL)
        self.check(wait_until(lambda: len(panel.pictures()) == len(SCENES) - len(self.hidden)),
                   "all scenes again after the restart, but those hidden in the panel",
                   "%d tiles, hidden %s" % (len(panel.pictures()), self.hidden))
        if self.hidden:
            shown = self.grid_order(panel)
            self.check(not set(self.hidden) & set(shown) and hidden_scenes(saved_collection(self.root)) == self.hidden,
                       "after a restart the scene hidden in the panel is still hidden",
                       "tiles %s, saved hidden %s" % (shown, hidden_scenes(saved_collection(self.root))))
        self.check_order_kept(obs, panel)
        self.check_double_click(obs, panel, transition=True)
        status = obs.quit()
        self.check_quit(obs, status, "restart")

    def run_other_theme(self):
        print("--- another built-in theme: %s" % LIGHT_THEME, flush=True)
        self.config.change_theme(LIGHT_THEME)
        obs = ObsUnderTest(self, name="light")
        panel = Panel(obs)
        wait_until(lambda: len(panel.tiles(self.desktop.shot())) >= 2)
        picture = self.desktop.shot("grid-light")
        tiles = panel.tiles(picture)
        self.check(len(tiles) >= 2, "%s: the grid is back after the restart" % LIGHT_THEME, "%d tiles" % len(tiles))
        self.check_names(panel, picture, tiles, LIGHT_THEME)
        status = obs.quit()
        self.check_quit(obs, status, LIGHT_THEME)


def main():
    parser = host_arguments(__doc__)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--stages", default="alone,declining,main,restart,light",
                        help="the starts of the host to run, for working on one of them")
    args = parser.parse_args()
    ready = prepare(args)
    if ready is not None:
        return ready
    test = RealObsTest(args)
    try:
        ok = test.run()
    except Exception:
        traceback.print_exc()
        ok = False
    for line in test.checks.failures:
        print(line)
    print("real OBS: %s; artefacts in %s" % ("passed" if ok else "FAILED", args.artifacts))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
