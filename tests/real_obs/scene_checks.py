"""What the real host keeps of the scenes and of the user's choices, read from
its files, for the real-host tests under either display server: the saved
collection's scenes (their private settings, and the scenes the module keeps
hidden), the user configuration's values, the screenshots the host writes into
the folder the profile names, and the keys that reach an entry of a tile's
menu. Standard library only; every reader takes an ObsRoot (obs_session)."""

import configparser
import json
import os
import re
import struct
import zlib

from obs_session import COLLECTION, PROFILE

# --- the tile's menu -------------------------------------------------------------
# A tile's own entries from the top (studio mode adds "Transition to program"
# after its first), then the panel's entries, the last ones counted from the
# end. A menu opens with no entry chosen: the first Down reaches its first
# entry, the first Up its last. Counted with every entry enabled: with switching
# locked, the style may skip the disabled switching entries, so only the panel's
# entries are reached then, from the end.
TILE_ENTRIES = ("switch", "projector", "screenshot", "filters", "rename", "multiview", "hide")
STUDIO_TILE_ENTRIES = ("preview", "transition") + TILE_ENTRIES[1:]
PANEL_ENTRIES_FROM_END = ("click_behaviour", "only_multiview", "show_hidden", "thumbnail_refresh", "tile_size")


def tile_entry_keys(entry, studio):
    """The Down presses that reach one of a tile's own entries."""
    return ["Down"] * ((STUDIO_TILE_ENTRIES if studio else TILE_ENTRIES).index(entry) + 1)


def panel_entry_keys(entry):
    """The Up presses that reach one of the panel's entries at the menu's end."""
    return ["Up"] * (PANEL_ENTRIES_FROM_END.index(entry) + 1)


# --- the saved collection ---------------------------------------------------------


def saved_collection(obs_root):
    """The collection's file as the host last wrote it, or None while it is
    being written."""
    try:
        with open(obs_root.config("basic", "scenes", COLLECTION + ".json")) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def saved_scene(collection, name):
    """The scene source `name` of a saved collection, or None."""
    sources = (collection or {}).get("sources", [])
    return next((s for s in sources if s.get("id") == "scene" and s.get("name") == name), None)


def shown_in_multiview(collection, name):
    """A saved scene's "Show in Multiview" (its private setting, on when never
    set), or None when the collection has no such scene."""
    scene = saved_scene(collection, name)
    if scene is None:
        return None
    return scene.get("private_settings", {}).get("show_in_multiview", True)


def hidden_scenes(collection):
    """The names of the scenes the module keeps hidden in the panel, from its
    saved data ("hidden_scenes", by UUID); a UUID of no scene shows as itself."""
    saved = (collection or {}).get("modules", {}).get("vantelo", {})
    names = {s.get("uuid"): s.get("name") for s in (collection or {}).get("sources", []) if s.get("id") == "scene"}
    return [names.get(h.get("uuid"), h.get("uuid")) for h in saved.get("hidden_scenes", [])]


# --- the user's and the profile's configuration ------------------------------------


def read_ini(path):
    """A configuration file of the host as {section: {key: value}}, keys as
    written; {} when it is missing."""
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str
    try:
        with open(path, encoding="utf-8-sig") as f:
            parser.read_file(f)
    except OSError:
        return {}
    return {section: dict(parser[section]) for section in parser.sections()}


def user_setting(obs_root, section, key):
    """One value of the user configuration (user.ini) as the host last wrote
    it, or None."""
    return read_ini(obs_root.config("user.ini")).get(section, {}).get(key)


def profile_ini(obs_root):
    return read_ini(obs_root.config("basic", "profiles", PROFILE, "basic.ini"))


# --- screenshots -----------------------------------------------------------------


def screenshot_folder(obs_root):
    """Where the host writes screenshots (its simple output mode's recording
    folder, from the profile), as a path outside the root."""
    inside = profile_ini(obs_root).get("SimpleOutput", {}).get("FilePath")
    if not inside:
        raise RuntimeError("the profile names no recording folder")
    if inside.startswith(obs_root.home_name + "/"):
        return obs_root.in_home(inside[len(obs_root.home_name) + 1 :])
    return obs_root.root + inside


def screenshots(obs_root):
    """The names of the PNG files in the screenshot folder."""
    folder = screenshot_folder(obs_root)
    return sorted(n for n in os.listdir(folder) if n.lower().endswith(".png")) if os.path.isdir(folder) else []


def saved_screenshot(obs_root, before, log):
    """The path of a screenshot that was not among `before` (screenshots())
    and that the host's log text `log` says it has saved ("Saved screenshot
    to '<path>'", written once the file is), or None."""
    saved = {os.path.basename(p) for p in re.findall(r"Saved screenshot to '([^']*)'", log)}
    new = [n for n in screenshots(obs_root) if n not in before and n in saved]
    return os.path.join(screenshot_folder(obs_root), new[0]) if new else None


class PngPicture:
    """A PNG file of 8-bit RGB or RGBA pixels, not interlaced, as the host
    writes its screenshots; rows are decoded only as far as a pixel read
    needs (each row's filter depends on the row above)."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            raise ValueError("%s is not a PNG file" % path)
        at, idat = 8, []
        while at < len(data):
            length, kind = struct.unpack(">I4s", data[at : at + 8])
            body = data[at + 8 : at + 8 + length]
            if kind == b"IHDR":
                self.width, self.height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            elif kind == b"IDAT":
                idat.append(body)
            at += 12 + length
        if depth != 8 or colour not in (2, 6) or interlace:
            raise ValueError("%s: only 8-bit RGB or RGBA PNG files without interlacing are read" % path)
        self.channels = 3 if colour == 2 else 4
        self.raw = zlib.decompress(b"".join(idat))
        self.rows = []

    def _row(self, y):
        stride = self.width * self.channels
        while len(self.rows) <= y:
            i = len(self.rows) * (stride + 1)
            kind, line = self.raw[i], bytearray(self.raw[i + 1 : i + 1 + stride])
            above = self.rows[-1] if self.rows else bytes(stride)
            bpp = self.channels
            if kind == 1:
                for x in range(bpp, stride):
                    line[x] = (line[x] + line[x - bpp]) & 0xFF
            elif kind == 2:
                line = bytearray((a + b) & 0xFF for a, b in zip(line, above))
            elif kind == 3:
                for x in range(stride):
                    left = line[x - bpp] if x >= bpp else 0
                    line[x] = (line[x] + ((left + above[x]) >> 1)) & 0xFF
            elif kind == 4:
                for x in range(stride):
                    a = line[x - bpp] if x >= bpp else 0
                    b, c = above[x], above[x - bpp] if x >= bpp else 0
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
            self.rows.append(bytes(line))
        return self.rows[y]

    def pixel(self, x, y):
        """(r, g, b) at (x, y)."""
        i = x * self.channels
        return tuple(self._row(y)[i : i + 3])
