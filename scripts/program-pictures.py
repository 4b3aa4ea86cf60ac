#!/usr/bin/env python3
"""Makes the program's own pictures (the window's icon, the main window's buttons and the About
box's logo) in the build tree, for the resource archive:
program-pictures.py OUTPUT_FOLDER DRAWINGS_FOLDER [ICON_THEME_FOLDER].

Each picture is taken from the icon theme's folder when it holds it (Debian's tango-icon-theme,
/usr/share/icons/Tango); otherwise a plain picture of ours is drawn in its place, 8-bit RGBA, from
the numbers below. The buttons' pictures are 32 x 32; the delete and clear pictures are 22 x 22,
as they also sit on the 24-pixel buttons beside the queue's log.

The logo, "zovra.jpg", is always drawn (program_logo.py); its drawing is left in DRAWINGS_FOLDER
as "zovra.ppm", outside the archive, for the tests that hold the packed JPEG against it."""
import math
import os
import shutil
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import program_logo  # noqa: E402

# archive name: (theme size, theme file), the size of the picture drawn in its place, its drawing
PICTURES = {
    "scanner": ("32x32", "devices/scanner.png"),
    "scan": ("32x32", "devices/scanner.png"),
    "delete": ("22x22", "actions/edit-delete.png"),
    "clear": ("22x22", "actions/edit-clear.png"),
    "last": ("32x32", "actions/edit-undo.png"),
    "load": ("32x32", "actions/document-open.png"),
    "save": ("32x32", "actions/document-save.png"),
    "lookup": ("32x32", "actions/edit-find.png"),
    "send": ("32x32", "actions/mail-forward.png"),
}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def rgba(color, alpha=255):
    return ((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF, alpha)


CLEAR = (0, 0, 0, 0)


def draw(size, inside):
    """A size x size picture: each pixel the colour `inside(x, y)` answers, or transparent (None)."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            color = inside(x + 0.5, y + 0.5)
            row.append(CLEAR if color is None else rgba(color))
        rows.append(row)
    return rows


def cross(size):
    """A red diagonal cross, 3/16 of the size thick, inset by 1/8."""
    inset, half = size / 8, size * 3 / 32

    def inside(x, y):
        if not (inset <= x <= size - inset and inset <= y <= size - inset):
            return None
        if abs(x - y) <= half or abs(x + y - size) <= half:
            return 0xCC0000
        return None

    return draw(size, inside)


def eraser(size):
    """A slanted eraser: a band 1/3 of the size wide along the rising diagonal, pink at its upper
    end and blue at its lower, outlined in 0x555555 one pixel deep."""
    def inside(x, y):
        u = (x + y - size) / math.sqrt(2)  # across the band
        v = (x - y) / math.sqrt(2)  # along it
        width, length = size / 6, size * 0.55
        if abs(u) > width or abs(v) > length:
            return None
        if abs(u) > width - 1 or abs(v) > length - 1:
            return 0x555555
        return 0xEF8FA0 if v > 0 else 0x3465A4

    return draw(size, inside)


def page(size, mark):
    """A white sheet with a 0x555555 edge, 5/8 of the size wide, with `mark` drawn over it."""
    left, right, top, bottom = size * 3 / 16, size * 13 / 16, size / 16, size * 15 / 16

    def inside(x, y):
        color = mark(x, y)
        if color is not None:
            return color
        if not (left <= x <= right and top <= y <= bottom):
            return None
        if x < left + 1 or x > right - 1 or y < top + 1 or y > bottom - 1:
            return 0x555555
        return 0xFFFFFF

    return draw(size, inside)


def arrow(size, color, pointing_left):
    """A horizontal arrow across the middle: a shaft 1/4 of the size high and a head half the size."""
    def at(x, y):
        if pointing_left:
            x = size - x
        head = size * 5 / 8
        if size / 8 <= x <= head and abs(y - size / 2) <= size / 8:
            return color
        if head <= x <= size * 7 / 8 and abs(y - size / 2) <= (size * 7 / 8 - x) * 0.9:
            return color
        return None

    return at


def disk(size):
    """A blue floppy disk: its body, a white label above and a grey shutter below."""
    def inside(x, y):
        edge = size / 8
        if not (edge <= x <= size - edge and edge <= y <= size - edge):
            return None
        if size * 5 / 16 <= x <= size * 11 / 16 and edge + 2 <= y <= size / 2:
            return 0xFFFFFF
        if size * 3 / 8 <= x <= size * 5 / 8 and size * 11 / 16 <= y <= size - edge - 1:
            return 0xBABDB6
        return 0x3465A4

    return draw(size, inside)


def lens(size):
    """A magnifying glass: a ring of radius 3/10 of the size and a handle towards the lower right."""
    cx = cy = size * 0.4
    radius, ring = size * 0.28, size * 0.07

    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - radius) <= ring:
            return 0x555555
        if d < radius - ring:
            return 0xDDE7F4
        if x > cx and y > cy and abs((x - cx) - (y - cy)) <= size * 0.08 and d <= size * 0.78:
            return 0x8F5902
        return None

    return draw(size, inside)


def scanner(size):
    """A flat-bed scanner seen from the front: a grey body in the lower half, a dark lid above it and a
    green light strip."""
    def inside(x, y):
        if not (size / 16 <= x <= size * 15 / 16):
            return None
        if size * 5 / 16 <= y <= size * 7 / 16:
            return 0x2E3436
        if size * 7 / 16 < y <= size * 13 / 16:
            if size / 8 <= x <= size * 3 / 8 and size * 9 / 16 <= y <= size * 10 / 16:
                return 0x73D216
            return 0xBABDB6
        return None

    return draw(size, inside)


def drawn(name, size):
    if name in ("scanner", "scan"):
        return scanner(size)
    if name == "delete":
        return cross(size)
    if name == "clear":
        return eraser(size)
    if name == "last":
        return page(size, arrow(size, 0x4E9A06, True))
    if name == "load":
        return page(size, arrow(size, 0x3465A4, False))
    if name == "save":
        return disk(size)
    if name == "lookup":
        return lens(size)
    if name == "send":
        return page(size, arrow(size, 0xCE5C00, False))
    raise KeyError(name)


def main():
    out, drawings = sys.argv[1], sys.argv[2]
    theme = sys.argv[3] if len(sys.argv) > 3 else ""
    os.makedirs(out, exist_ok=True)
    for name, (size, path) in PICTURES.items():
        target = os.path.join(out, name + ".png")
        source = os.path.join(theme, size, path) if theme else ""
        if source and os.path.isfile(source):
            shutil.copyfile(source, target)
        else:
            with open(target, "wb") as f:
                f.write(png(drawn(name, int(size.split("x")[0]))))
    failure = program_logo.write_logo(os.path.join(out, "zovra.jpg"), os.path.join(drawings, "zovra.ppm"))
    if failure:
        sys.exit("program-pictures.py: " + failure)


if __name__ == "__main__":
    main()
