"""Screenshots of the X server (xwd), read pixel by pixel, and written as PNG
for the test's artefacts; single pixels read straight from the server;
standard library only."""

import ctypes
import struct
import subprocess
import time
import zlib


def read_windows(command, display):
    """The output of an X client that reads windows (xwd, xwininfo). Such a
    client fails with an X error (BadWindow, BadMatch) when a window it reads
    goes meanwhile, as the host's short-lived windows do; then the read is
    made again."""
    for attempt in range(5):
        done = subprocess.run(command + ["-display", display], capture_output=True)
        if done.returncode == 0 or b"X Error" not in done.stderr:
            break
        time.sleep(0.2)
    done.check_returncode()
    return done.stdout


class PixelReader:
    """Single pixels of the X server's screen through Xlib, without a whole
    screenshot: fast enough to see a change frame by frame."""

    ALL_PLANES, Z_PIXMAP = 0xFFFFFFFFFFFFFFFF, 2

    def __init__(self, display):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XGetImage.restype = ctypes.c_void_p
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XGetPixel.restype = ctypes.c_ulong
        x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x = x
        self.connection = x.XOpenDisplay(display.encode())
        if not self.connection:
            raise RuntimeError("cannot open display %s" % display)
        self.root = x.XDefaultRootWindow(self.connection)

    def pixel(self, x, y):
        """(r, g, b) at (x, y) of the screen, a 24-bit TrueColor one."""
        image = self.x.XGetImage(self.connection, self.root, x, y, 1, 1, self.ALL_PLANES, self.Z_PIXMAP)
        if not image:
            raise RuntimeError("XGetImage failed at %d, %d" % (x, y))
        value = self.x.XGetPixel(image, 0, 0)
        self.x.XDestroyImage(image)
        return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)

    def close(self):
        self.x.XCloseDisplay(self.connection)


class Screenshot:
    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb  # bytes, 3 per pixel, row by row

    @classmethod
    def grab(cls, display, window=None):
        """The whole screen, or one window's own contents: the host's popup
        menus show black in the picture of the whole screen."""
        which = ["-id", str(window)] if window else ["-root"]
        raw = read_windows(["xwd"] + which + ["-silent"], display)
        fields = struct.unpack(">25I", raw[:100])
        header_size, width, height = fields[0], fields[4], fields[5]
        byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
        red_mask, green_mask, blue_mask, ncolors = fields[14], fields[15], fields[16], fields[19]
        data = raw[header_size + 12 * ncolors :]
        if byte_order != 0 or (red_mask, green_mask, blue_mask) != (0xFF0000, 0xFF00, 0xFF):
            raise RuntimeError("xwd: only little-endian RGB pictures are handled")
        size = bits_per_pixel // 8
        if size not in (3, 4):
            raise RuntimeError("xwd: %d bits per pixel is not handled" % bits_per_pixel)
        out = bytearray(width * height * 3)
        for y in range(height):
            row = data[y * bytes_per_line : y * bytes_per_line + size * width]
            base = y * width * 3
            out[base : base + 3 * width : 3] = row[2::size]
            out[base + 1 : base + 3 * width : 3] = row[1::size]
            out[base + 2 : base + 3 * width : 3] = row[0::size]
        return cls(width, height, bytes(out))

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i : i + 3])

    def crop(self, left, top, width, height):
        rows = []
        for y in range(top, top + height):
            i = (y * self.width + left) * 3
            rows.append(self.rgb[i : i + 3 * width])
        return Screenshot(width, height, b"".join(rows))

    def save_png(self, path):
        raw = b"".join(
            b"\x00" + self.rgb[y * self.width * 3 : (y + 1) * self.width * 3] for y in range(self.height)
        )

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
            f.write(chunk(b"IEND", b""))

    def regions(self, colour, tolerance=12, step=2):
        """Bounding boxes (left, top, right, bottom) of the connected areas of
        one colour, sampled on a grid of `step` pixels."""
        return self.regions_of([colour], tolerance, step)[tuple(colour)]

    def scene_pictures(self, colours, right, widest=460):
        """The areas in a scene's colour left of `right` that can be the
        panel's pictures, a tile's or part of one, as (x, y, w, h, name) row
        by row: `colours` maps each scene's name to its colour."""
        step = 3
        regions = self.regions_of(colours.values(), step=step)
        found = []
        for name, colour in colours.items():
            for left, top, far, bottom in regions[tuple(colour)]:
                w, h = far - left + step, bottom - top + step
                if left < right and 40 <= w <= widest and h >= 12:
                    found.append((left, top, w, h, name))
        return sorted(found, key=lambda t: (t[1] // 20, t[0]))

    def regions_of(self, colours, tolerance=12, step=2):
        """regions() of several colours from one pass over the picture, as
        {colour: boxes}. A picture holds few distinct values, so each is
        compared with the colours once."""
        colours = [tuple(c) for c in colours]
        matches = {}

        def matching(p):
            found = matches.get(p)
            if found is None:
                found = matches[p] = tuple(
                    i for i, c in enumerate(colours) if all(abs(a - b) <= tolerance for a, b in zip(p, c)))
            return found

        hits = [set() for _ in colours]
        w, stride = self.width, 3 * step
        for y in range(0, self.height, step):
            row = self.rgb[y * w * 3 : (y + 1) * w * 3]
            for i, p in enumerate(zip(row[0::stride], row[1::stride], row[2::stride])):
                found = matches.get(p)
                for c in matching(p) if found is None else found:
                    hits[c].add((i * step, y))
        return {colour: self._boxes(found, step) for colour, found in zip(colours, hits)}

    @staticmethod
    def _boxes(hits, step):
        """The bounding boxes of the 4-connected groups of grid points in `hits`."""
        boxes = []
        while hits:
            start = hits.pop()
            stack, box = [start], [start[0], start[1], start[0], start[1]]
            while stack:
                x, y = stack.pop()
                box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
                for n in ((x + step, y), (x - step, y), (x, y + step), (x, y - step)):
                    if n in hits:
                        hits.remove(n)
                        stack.append(n)
            boxes.append(tuple(box))
        return boxes
