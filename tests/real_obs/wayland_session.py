"""A headless Wayland compositor (sway, with its software renderer) run inside
the cached root as the host is, for the host as a native Wayland client: the
compositor's virtual pointer and keyboard protocols (spoken to the compositor
over its socket, standard library only) for mouse and keys, and grim for
screenshots."""

import array
import json
import os
import socket
import struct
import subprocess
import time

from real_obs_test import wait_until
from screen import Screenshot

RUNTIME = "/tmp/vantelo-wayland"  # inside the root
SIZE = (1600, 1000)


class CompositorUnavailable(Exception):
    pass


class Sway:
    def __init__(self, obs_root, log_path):
        self.obs_root = obs_root
        self.runtime = obs_root.root + RUNTIME
        os.makedirs(self.runtime, exist_ok=True)
        for name in os.listdir(self.runtime):
            os.unlink(os.path.join(self.runtime, name))
        os.chmod(self.runtime, 0o700)
        config = obs_root.in_home("sway.conf")
        with open(config, "w") as f:
            f.write("xwayland disable\n")
            f.write("output HEADLESS-1 resolution %dx%d position 0 0\n" % SIZE)
            f.write("default_border none\nfocus_follows_mouse no\n")
            # The host's projectors and its filters dialog float over the main window, as under the X11
            # test's window manager, so that the main window keeps its layout while they are open.
            f.write('for_window [title="Multiview"] floating enable\n')
            f.write('for_window [title="^Projector - "] floating enable\n')
            f.write('for_window [title="^Filters for "] floating enable\n')
        self.log = open(log_path, "w")
        self.process = subprocess.Popen(
            self.command(["sway", "-c", obs_root.home_name + "/sway.conf"], with_socket=False),
            stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        deadline = time.monotonic() + 20
        while not self.sockets():
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                with open(log_path, errors="replace") as f:
                    raise CompositorUnavailable("sway did not start: %s" % f.read().strip().splitlines()[-1:])
            time.sleep(0.2)
        self.display, self.ipc = self.sockets()

    def sockets(self):
        names = os.listdir(self.runtime)
        display = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
        ipc = [n for n in names if n.startswith("sway-ipc")]
        return (display[0], ipc[0]) if display and ipc else None

    def environment(self, with_socket=True):
        env = {
            "XDG_RUNTIME_DIR": RUNTIME,
            "WLR_BACKENDS": "headless",
            "WLR_RENDERER": "pixman",
            "WLR_LIBINPUT_NO_DEVICES": "1",
            "HOME": self.obs_root.home_name,
            "PATH": "/usr/bin:/bin",
        }
        if with_socket:
            env["WAYLAND_DISPLAY"] = self.display
            env["SWAYSOCK"] = RUNTIME + "/" + self.ipc
        return env

    def command(self, argv, with_socket=True):
        return (["chroot", self.obs_root.root, "/usr/bin/env", "-i"]
                + ["%s=%s" % kv for kv in self.environment(with_socket).items()] + argv)

    def swaymsg(self, *args):
        out = subprocess.run(self.command(["swaymsg", "-r"] + [str(a) for a in args]), capture_output=True,
                             text=True, timeout=20)
        if out.returncode != 0:
            raise RuntimeError("swaymsg %s: %s" % (" ".join(map(str, args)), out.stdout + out.stderr))
        return json.loads(out.stdout) if out.stdout.strip() else None

    def screenshot(self, region=None):
        """The whole output, or the (x, y, width, height) part of it."""
        where = ["-g", "%d,%d %dx%d" % region] if region else []
        raw = subprocess.run(self.command(["grim", "-t", "ppm"] + where + ["-"]), capture_output=True, check=True,
                             timeout=30).stdout
        return read_ppm(raw)

    def socket_path(self):
        return os.path.join(self.runtime, self.display)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, 9)
                self.process.wait()
        self.log.close()


def read_ppm(raw):
    """A binary PPM (P6, 8 bits) as a Screenshot."""
    fields, offset = [], 0
    while len(fields) < 4:
        while raw[offset:offset + 1].isspace():
            offset += 1
        end = offset
        while not raw[end:end + 1].isspace():
            end += 1
        fields.append(raw[offset:end])
        offset = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise RuntimeError("grim: not an 8-bit PPM")
    width, height = int(fields[1]), int(fields[2])
    return Screenshot(width, height, raw[offset + 1: offset + 1 + width * height * 3])


# --- a virtual keyboard over the Wayland wire protocol ---------------------------

# Keys the tests press, by their X keysym names, with the Linux key codes that
# the keymap below gives them; letters are typed through their own keys.
KEYS = {"Escape": 1, "Return": 28, "Control_L": 29, "Shift_L": 42, "F2": 60, "Up": 103, "Left": 105,
        "Right": 106, "Down": 108, "Menu": 127}
LETTERS = "qwertyuiopasdfghjklzxcvbnm"
LETTER_CODES = [16 + i for i in range(10)] + [30 + i for i in range(9)] + [44 + i for i in range(7)]
SHIFT, CONTROL = 1, 4
BTN_LEFT, BTN_RIGHT = 0x110, 0x111


def keymap():
    codes = dict(KEYS)
    codes.update(zip(LETTERS, LETTER_CODES))
    names = "".join("<K%d> = %d; " % (code, code + 8) for code in codes.values())
    symbols = "".join(
        "key <K%d> {[%s]}; " % (code, name if name not in LETTERS else "%s, %s" % (name, name.upper()))
        for name, code in codes.items())
    return ('xkb_keymap { xkb_keycodes "vantelo" { minimum = 8; maximum = 255; %s}; '
            'xkb_types "vantelo" { include "complete" }; xkb_compatibility "vantelo" { include "complete" }; '
            'xkb_symbols "vantelo" { %s modifier_map Control { <K29> }; modifier_map Shift { <K42> }; }; };\n'
            % (names, symbols)), codes


class VirtualInput:
    """A virtual keyboard (zwp_virtual_keyboard_v1) and pointer
    (zwlr_virtual_pointer_v1) on the compositor's seat: a headless compositor
    has no input device of its own, and without a pointer its seat offers the
    clients none."""

    def __init__(self, socket_path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(socket_path)
        self.buffer = b""
        self.next_id = 1  # the client's ids run up from 2, one after the other
        registry = self.new_id()
        self.send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
        globals_ = {}
        for obj, opcode, body in self.roundtrip():
            if obj == registry and opcode == 0:
                name, = struct.unpack_from("<I", body)
                interface, rest = self.string(body[4:])
                globals_[interface] = (name, struct.unpack_from("<I", rest)[0])
        wanted = ("wl_seat", "zwp_virtual_keyboard_manager_v1", "zwlr_virtual_pointer_manager_v1")
        if not all(w in globals_ for w in wanted):
            raise RuntimeError("the compositor offers no virtual keyboard and pointer")
        seat, keyboards, pointers = (self.bind(registry, w, globals_[w]) for w in wanted)
        self.pointer = self.new_id()
        self.send(pointers, 0, struct.pack("<II", seat, self.pointer))
        self.keyboard = self.new_id()
        self.send(keyboards, 0, struct.pack("<II", seat, self.keyboard))
        text, self.codes = keymap()
        data = text.encode() + b"\0"
        fd = os.memfd_create("vantelo-keymap")
        os.write(fd, data)
        self.send(self.keyboard, 0, struct.pack("<II", 1, len(data)), fd=fd)  # keymap, xkb v1
        os.close(fd)
        self.roundtrip()
        self.start = time.monotonic()

    def new_id(self):
        self.next_id += 1
        return self.next_id

    @staticmethod
    def string(body):
        length, = struct.unpack_from("<I", body)
        padded = (length + 3) & ~3
        return body[4:4 + length - 1].decode(), body[4 + padded:]

    @staticmethod
    def pack_string(text):
        data = text.encode() + b"\0"
        return struct.pack("<I", len(data)) + data + b"\0" * ((4 - len(data) % 4) % 4)

    def bind(self, registry, interface, found):
        name, version = found
        new = self.new_id()
        self.send(registry, 0, struct.pack("<I", name) + self.pack_string(interface)
                  + struct.pack("<II", min(version, 1), new))
        return new

    def send(self, obj, opcode, body, fd=None):
        message = struct.pack("<II", obj, ((8 + len(body)) << 16) | opcode) + body
        if fd is None:
            self.sock.sendall(message)
        else:
            self.sock.sendmsg([message], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", [fd]))])

    def roundtrip(self):
        """Every event up to the answer of a wl_display.sync."""
        callback = self.new_id()
        self.send(1, 0, struct.pack("<I", callback))
        events = []
        self.sock.settimeout(10)
        while True:
            while len(self.buffer) < 8 or len(self.buffer) < (struct.unpack_from("<I", self.buffer, 4)[0] >> 16):
                chunk = self.sock.recv(65536)
                if not chunk:
                    raise ConnectionError("the compositor closed the connection")
                self.buffer += chunk
            obj, word = struct.unpack_from("<II", self.buffer)
            size = word >> 16
            body, self.buffer = self.buffer[8:size], self.buffer[size:]
            if obj == 1 and (word & 0xFFFF) == 0:
                raise RuntimeError("Wayland protocol error: %r" % body)
            if obj == callback:
                return events
            events.append((obj, word & 0xFFFF, body))

    def time(self):
        return int((time.monotonic() - self.start) * 1000) & 0xFFFFFFFF

    def modifiers(self, mask):
        self.send(self.keyboard, 2, struct.pack("<IIII", mask, 0, 0, 0))

    def key(self, code, pressed):
        self.send(self.keyboard, 1, struct.pack("<III", self.time(), code, 1 if pressed else 0))

    def press(self, combination):
        """A key or combination in xdotool's spelling ("F2", "ctrl+a", "F")."""
        *mods, name = combination.split("+")
        mask = CONTROL if "ctrl" in mods else 0
        if name.isupper() and len(name) == 1:
            mask |= SHIFT
            name = name.lower()
        code = self.codes[name]
        if mask:
            self.modifiers(mask)
        self.key(code, True)
        self.key(code, False)
        if mask:
            self.modifiers(0)
        self.roundtrip()

    def move(self, x, y, extent):
        self.send(self.pointer, 1, struct.pack("<IIIII", self.time(), x, y, extent[0], extent[1]))
        self.send(self.pointer, 4, b"")  # frame
        self.roundtrip()

    def button(self, pressed, code=BTN_LEFT):
        self.send(self.pointer, 2, struct.pack("<III", self.time(), code, 1 if pressed else 0))
        self.send(self.pointer, 4, b"")
        self.roundtrip()

    def wheel(self, down):
        """One notch of a mouse wheel."""
        step = 1 if down else -1
        self.send(self.pointer, 5, struct.pack("<I", 0))  # axis_source: wheel
        self.send(self.pointer, 7, struct.pack("<IIii", self.time(), 0, step * 15 * 256, step))
        self.send(self.pointer, 4, b"")
        self.roundtrip()

    def close(self):
        self.sock.close()


class WaylandDesktop:
    """The compositor's output as a user's screen, mouse and keyboard."""

    def __init__(self, sway, artifacts):
        self.sway = sway
        self.artifacts = artifacts
        self.keyboard = VirtualInput(sway.socket_path())

    def move(self, x, y):
        self.keyboard.move(x, y, SIZE)

    def click(self, x, y):
        # As a hand does it: move there, then press and release.
        self.keyboard.move(x, y, SIZE)
        time.sleep(0.3)
        self.keyboard.button(True)
        time.sleep(0.1)
        self.keyboard.button(False)

    def right_click(self, x, y):
        """A press and release of the right button at (x, y), the pointer
        already there."""
        self.keyboard.move(x, y, SIZE)
        self.keyboard.button(True, BTN_RIGHT)
        time.sleep(0.1)
        self.keyboard.button(False, BTN_RIGHT)

    def drag(self, x, y, to_x):
        """Presses at (x, y), moves across to `to_x` in steps and lets go."""
        self.keyboard.move(x, y, SIZE)
        time.sleep(0.3)
        self.keyboard.button(True)
        time.sleep(0.3)
        for step in range(1, 6):
            self.keyboard.move(x + (to_x - x) * step // 5, y, SIZE)
            time.sleep(0.1)
        self.keyboard.button(False)

    def drag_along(self, points, held=None):
        """Presses at the first of `points`, moves through the others, calls
        `held()` with the button still down, and lets go."""
        self.keyboard.move(*points[0], SIZE)
        time.sleep(0.3)
        self.keyboard.button(True)
        try:
            time.sleep(0.2)
            for x, y in points[1:]:
                self.keyboard.move(x, y, SIZE)
                time.sleep(0.05)
            if held:
                held()
        finally:
            self.keyboard.button(False)

    def scroll(self, x, y, down, count):
        self.keyboard.move(x, y, SIZE)
        time.sleep(0.2)
        for _ in range(count):
            self.keyboard.wheel(down)
            time.sleep(0.1)

    def keys(self, *keys):
        for key in keys:
            self.keyboard.press(key)
            time.sleep(0.15)

    def type_text(self, text):
        for letter in text:
            self.keyboard.press(letter)
            time.sleep(0.06)

    def pixels(self, points):
        """The (r, g, b) at each (x, y), each read on its own: quicker than a
        whole screenshot."""
        return [self.sway.screenshot((x, y, 1, 1)).pixel(0, 0) for x, y in points]

    def shot(self, name=None):
        picture = self.sway.screenshot()
        if name:
            picture.save_png(os.path.join(self.artifacts, name + ".png"))
        return picture

    def steady_shot(self):
        """The screen once two pictures in a row agree (the last after ten):
        a window just closed or a spot just lit is drawn by then. The bottom
        rows are left out, as in change()."""
        last = None
        for _ in range(10):
            now = self.shot()
            kept = now.width * 3 * (now.height - 48)
            if last and now.rgb[:kept] == last.rgb[:kept]:
                return now
            last = now
        return last

    def main_window(self):
        """The host's main window as (x, y, width, height), or None."""
        return self.window(lambda node: (node.get("app_id") or "").startswith("com.obsproject")
                           and node.get("type") == "con")

    def window(self, matches):
        """The first window whose node of the compositor's tree `matches`, as
        (x, y, width, height), or None."""
        node = self.node(matches)
        return (node["rect"]["x"], node["rect"]["y"], node["rect"]["width"], node["rect"]["height"]) if node else None

    def node(self, matches):
        """The first node of the compositor's tree that `matches`, or None."""

        def find(node):
            if matches(node):
                return node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                found = find(child)
                if found:
                    return found
            return None

        return find(self.sway.swaymsg("-t", "get_tree"))

    @staticmethod
    def title_is(title):
        return lambda node: node.get("type") in ("con", "floating_con") and node.get("name") == title

    def titled(self, title):
        """The window titled `title`, as window() gives it, or None."""
        return self.window(self.title_is(title))

    def close_titled(self, title):
        """Escape in the window titled `title`, given the keyboard first as a
        user's click on it would; True once it is gone."""
        node = self.node(self.title_is(title))
        if node:
            self.sway.swaymsg("[con_id=%d]" % node["id"], "focus")
            wait_until(lambda: (self.node(lambda n: n.get("focused")) or {}).get("id") == node["id"], 3)
            self.keys("Escape")
        return bool(wait_until(lambda: self.titled(title) is None, 5))

    def window_names(self):
        """The titles of every window on the screen."""
        names = []

        def walk(node):
            if node.get("type") in ("con", "floating_con") and node.get("name"):
                names.append(node["name"])
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(self.sway.swaymsg("-t", "get_tree"))
        return names

    def change(self, before, timeout=5.0, step=6):
        """The bounding box (left, top, right, bottom) of what changed on the
        screen since `before`, once something did, or None. The bottom rows
        are left out: the host's status bar shows its changing CPU load."""
        deadline = time.monotonic() + timeout
        while True:
            now = self.shot()
            box = None
            for y in range(0, now.height - 48, step):
                for x in range(0, now.width, step):
                    if now.pixel(x, y) != before.pixel(x, y):
                        box = (x, y, x, y) if box is None else (min(box[0], x), min(box[1], y),
                                                                  max(box[2], x), max(box[3], y))
            if box or time.monotonic() > deadline:
                return box
            time.sleep(0.3)

    def close(self):
        self.keyboard.close()
