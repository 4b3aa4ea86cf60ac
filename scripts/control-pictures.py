#!/usr/bin/env python3
"""Draws the controls' pictures into resources/: one function per set of pictures, each drawn from
the numbers that define it (the placeholder a picture shows without an image, the elements
controls draw with, the class icons). Run from the repository's root. Every picture is 8-bit RGBA;
pixels outside a shape are transparent.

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


def write_file(path, pixels):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(png(pixels))


def canvas(width, height):
    return [[CLEAR] * width for _ in range(height)]


def fill(pixels, x1, y1, x2, y2, colour):
    """The inclusive box (x1, y1)-(x2, y2)."""
    for y in range(y1, y2 + 1):
        for x in range(x1, x2 + 1):
            pixels[y][x] = colour


def frame(pixels, x1, y1, x2, y2, colour):
    fill(pixels, x1, y1, x2, y1, colour)
    fill(pixels, x1, y2, x2, y2, colour)
    fill(pixels, x1, y1, x1, y2, colour)
    fill(pixels, x2, y1, x2, y2, colour)


def image_picture(size):
    """A framed landscape: sky, a sun of radius size/8 at (2/3, 1/3) of the inner area, and a hill
    whose slope rises one pixel per pixel from the left to the middle and falls to the right."""
    pixels = canvas(size, size)
    inner = size - 2
    frame(pixels, 0, 0, size - 1, size - 1, (0x40, 0x40, 0x40, 0xFF))
    fill(pixels, 1, 1, size - 2, size - 2, (0xA8, 0xD0, 0xF0, 0xFF))
    cx, cy, r = 1 + inner * 2 // 3, 1 + inner // 3, max(1, size // 8)
    for y in range(1, size - 1):
        for x in range(1, size - 1):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                pixels[y][x] = (0xF8, 0xC8, 0x30, 0xFF)
    middle, top = size // 2, size // 2
    for x in range(1, size - 1):
        crest = top + abs(x - middle)
        for y in range(min(crest, size - 2), size - 1):
            pixels[y][x] = (0x38, 0x90, 0x40, 0xFF)
    return pixels


def picture_placeholder():
    """":mimeTypes/image.png", the picture a Picture shows without an image (32 x 32), and the same
    at 16 x 16 as Picture's class icon."""
    write_file(os.path.join("resources", "mimeTypes", "image.png"), image_picture(32))
    write_file(os.path.join("resources", "zovra", "mimeTypes", "image.png"), image_picture(16))


def label_icon():
    """Label's class icon: a capital A of black strokes beside three grey text lines, 16 x 16."""
    pixels = canvas(16, 16)
    ink, grey = (0, 0, 0, 0xFF), (0x80, 0x80, 0x80, 0xFF)
    for y in range(3, 13):  # the legs: x = 4 -/+ (y - 3) / 2 from the apex at (4, 3)
        d = (y - 3) // 2
        pixels[y][max(0, 4 - d)] = ink
        pixels[y][min(15, 4 + d)] = ink
    fill(pixels, 2, 9, 6, 9, ink)
    for y in (5, 8, 11):
        fill(pixels, 10, y, 14, y, grey)
    write_file(os.path.join("resources", "zovra", "controls", "label.png"), pixels)


def progress_bar_icon():
    """ProgressBar's class icon: a sunken 16 x 8 bar at y 4, filled 0x0000AA over its first 9 of 14
    inner columns."""
    pixels = canvas(16, 16)
    fill(pixels, 0, 4, 15, 4, (0x80, 0x80, 0x80, 0xFF))
    fill(pixels, 0, 4, 0, 11, (0x80, 0x80, 0x80, 0xFF))
    fill(pixels, 0, 11, 15, 11, (0xFF, 0xFF, 0xFF, 0xFF))
    fill(pixels, 15, 4, 15, 11, (0xFF, 0xFF, 0xFF, 0xFF))
    fill(pixels, 1, 5, 14, 10, (0xE5, 0xEA, 0xF5, 0xFF))
    fill(pixels, 1, 5, 9, 10, (0x00, 0x00, 0xAA, 0xFF))
    write_file(os.path.join("resources", "zovra", "controls", "progressBar.png"), pixels)


def button_icon():
    """Button's class icon: a 16 x 12 raised button at y 2, white on its top and left edges, 0x808080
    on its bottom and right, face 0xE5EAF5, with a black 6-pixel caption line across its middle."""
    pixels = canvas(16, 16)
    fill(pixels, 0, 2, 15, 13, (0xE5, 0xEA, 0xF5, 0xFF))
    fill(pixels, 0, 2, 15, 2, (0xFF, 0xFF, 0xFF, 0xFF))
    fill(pixels, 0, 2, 0, 13, (0xFF, 0xFF, 0xFF, 0xFF))
    fill(pixels, 0, 13, 15, 13, (0x80, 0x80, 0x80, 0xFF))
    fill(pixels, 15, 2, 15, 13, (0x80, 0x80, 0x80, 0xFF))
    fill(pixels, 5, 7, 10, 8, (0, 0, 0, 0xFF))
    write_file(os.path.join("resources", "zovra", "controls", "button.png"), pixels)


def scroll_bar_icon():
    """ScrollBar's class icon: a horizontal bar 16 x 6 at y 5 on 0xE0E0E0, two 0xE5EAF5 arrow boxes of
    5 columns at its ends framed 0x808080, a black arrow point in each, and a 0xE5EAF5 thumb over
    columns 7 to 9."""
    pixels = canvas(16, 16)
    grey, face, ink = (0x80, 0x80, 0x80, 0xFF), (0xE5, 0xEA, 0xF5, 0xFF), (0, 0, 0, 0xFF)
    fill(pixels, 0, 5, 15, 10, (0xE0, 0xE0, 0xE0, 0xFF))
    for x1, x2 in ((0, 4), (7, 9), (11, 15)):
        fill(pixels, x1, 5, x2, 10, face)
        frame(pixels, x1, 5, x2, 10, grey)
    for y, d in ((7, 0), (8, 0), (6, 1), (9, 1)):  # left arrow point at x 1, right at x 14
        pixels[y][1 + 1 + d] = ink
        pixels[y][14 - 1 - d] = ink
    write_file(os.path.join("resources", "zovra", "controls", "scrollBarHorizontal.png"), pixels)


def status_bar_icon():
    """StatusBar's class icon: a 0xE5EAF5 window body 16 x 16 framed 0x808080, its last 5 rows the bar:
    a 0x808080 line at y 11 and two sunken fields, columns 7 to 10 and 12 to 14, rows 12 to 14."""
    pixels = canvas(16, 16)
    grey, white = (0x80, 0x80, 0x80, 0xFF), (0xFF, 0xFF, 0xFF, 0xFF)
    fill(pixels, 0, 0, 15, 15, (0xE5, 0xEA, 0xF5, 0xFF))
    frame(pixels, 0, 0, 15, 15, grey)
    fill(pixels, 0, 11, 15, 11, grey)
    for x1, x2 in ((7, 10), (12, 14)):
        fill(pixels, x1, 12, x2, 12, grey)
        fill(pixels, x1, 12, x1, 14, grey)
        fill(pixels, x1 + 1, 14, x2, 14, white)
        fill(pixels, x2, 13, x2, 14, white)
    write_file(os.path.join("resources", "zovra", "controls", "statusBar.png"), pixels)
def scroll_arrows():
    for name, pixels in arrow_pictures().items():
        write(name, pixels)


def main():
    scroll_arrows()
    option_boxes()
    picture_placeholder()
    label_icon()
    progress_bar_icon()
    button_icon()
    scroll_bar_icon()
    status_bar_icon()


if __name__ == "__main__":
    main()
