#!/usr/bin/env python3
"""Draws the controls' pictures into resources/zovra/elements/: one function per set of pictures,
each drawn from the numbers that define it. Run from the repository's root.

Radio buttons: six 13 x 13 option boxes (up, down, disabled, each unchecked and checked), a round
well whose rim is shaded like the check box's square: 0x555555 outside and 0x404040 inside on the
upper left, 0xFFFFFF outside and 0xD4D0C8 inside on the lower right; the well is 0xFFFFFF up,
0xE5EAF5 pressed and 0xDCDCDC disabled; the checked mark a round dot of radius 2, black, or
0x555555 when disabled. Pixels outside the rim are transparent."""
import math
import os
import struct
import zlib

FOLDER = os.path.join("resources", "zovra", "elements")


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def rgba(color, alpha=255):
    return ((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF, alpha)


def write(name, pixels):
    os.makedirs(FOLDER, exist_ok=True)
    with open(os.path.join(FOLDER, name + ".png"), "wb") as out:
        out.write(png(pixels))


INK = (0, 0, 0, 255)
CLEAR = (0, 0, 0, 0)


def arrow_pictures():
    """The scroll bar's four arrows: 7 x 7 pictures holding a black triangle 7 wide at its base and
    4 deep, its base across the picture's middle rows, its point towards the arrow's direction.
    Row k of the downward triangle (k = 0 .. 3, from the base) covers columns k .. 6 - k."""
    size, depth = 7, 4
    top = (size - depth) // 2  # rows 1 .. 4 hold the triangle

    def inside_down(x, y):
        k = y - top
        return 0 <= k < depth and k <= x <= size - 1 - k

    turns = {
        "arrowDown": lambda x, y: inside_down(x, y),
        "arrowUp": lambda x, y: inside_down(x, size - 1 - y),
        "arrowRight": lambda x, y: inside_down(y, x),
        "arrowLeft": lambda x, y: inside_down(y, size - 1 - x),
    }
    return {name: [[INK if inside(x, y) else CLEAR for x in range(size)] for y in range(size)]
            for name, inside in turns.items()}


# The option boxes.
OPTION_SIZE = 13
OPTION_CENTRE = 6
OPTION_RIM_OUTER = 6.5  # distances from the centre pixel
OPTION_RIM_INNER = 5.5
OPTION_WELL = 4.5
OPTION_DOT = 2.0
OPTION_WELLS = {"Up": 0xFFFFFF, "Down": 0xE5EAF5, "Disabled": 0xDCDCDC}


def option_box(well, checked, disabled):
    rows = []
    for y in range(OPTION_SIZE):
        row = []
        for x in range(OPTION_SIZE):
            dx, dy = x - OPTION_CENTRE, y - OPTION_CENTRE
            distance = math.hypot(dx, dy)
            upper_left = dx + dy < 0
            if distance > OPTION_RIM_OUTER:
                row.append(rgba(0, 0))
            elif distance > OPTION_RIM_INNER:
                row.append(rgba(0x555555 if upper_left else 0xFFFFFF))
            elif distance > OPTION_WELL:
                row.append(rgba(0x404040 if upper_left else 0xD4D0C8))
            elif checked and distance <= OPTION_DOT:
                row.append(rgba(0x555555 if disabled else 0x000000))
            else:
                row.append(rgba(well))
        rows.append(row)
    return rows


def option_boxes():
    """The radio button's six pictures (Button's option-box file names)."""
    names = {
        ("Up", False): "optionBoxUp",
        ("Down", False): "optionBoxDown",
        ("Disabled", False): "optionBoxDisabled",
        ("Up", True): "optionBoxSelectedUp",
        ("Down", True): "optionBoxSelectedDown",
        ("Disabled", True): "optionBoxDisabledSelected",
    }
    for (state, checked), name in names.items():
        write(name, option_box(OPTION_WELLS[state], checked, state == "Disabled"))


def scroll_arrows():
    for name, pixels in arrow_pictures().items():
        write(name, pixels)


def main():
    scroll_arrows()
    option_boxes()


if __name__ == "__main__":
    main()
