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
# The file dialog's kind icons and its two tool buttons, 16 x 16 each.
KIND_OUTLINE = (0x40, 0x40, 0x40, 0xFF)
FOLDER_BODY = (0xE8, 0xC0, 0x60, 0xFF)
FOLDER_EDGE = (0x8A, 0x6A, 0x20, 0xFF)
PAGE = (0xFF, 0xFF, 0xFF, 0xFF)
# The band of colour across a document page, per kind (None: a plain page).
DOCUMENT_BANDS = {
    "mimeTypes/file": None,
    "mimeTypes/textZovraWorkspace": 0x7040A0,
    "mimeTypes/textZovraProject": 0x9050C0,
    "mimeTypes/textZovraSource": 0x3060C0,
    "mimeTypes/textZovraHeader": 0x60A0E0,
    "mimeTypes/textCSource": 0x208040,
    "mimeTypes/textCHeader": 0x60C080,
    "mimeTypes/textC++Source": 0xC04020,
    "mimeTypes/textC++Header": 0xE08060,
    "mimeTypes/text": 0x808080,
    "mimeTypes/textHyperTextMarkup": 0xE07000,
}


def folder(open_front=False, body=FOLDER_BODY):
    """A folder: a tab over columns 1-6 on row 2, a body over rows 3-13 and columns 1-14, edged
    FOLDER_EDGE; an open one has a lighter front over rows 7-13 whose top is shifted 2 right."""
    pixels = canvas(16, 16)
    fill(pixels, 1, 2, 6, 3, body)
    frame(pixels, 1, 2, 6, 3, FOLDER_EDGE)
    fill(pixels, 1, 4, 14, 13, body)
    frame(pixels, 1, 4, 14, 13, FOLDER_EDGE)
    if open_front:
        light = tuple(min(255, c + 0x30) for c in body[:3]) + (0xFF,)
        for y in range(7, 14):  # a slanted front: row 7 starts at 3, row 13 at 1
            x1 = 1 + (13 - y) // 3
            fill(pixels, x1, y, 14, y, light)
        fill(pixels, 3, 7, 14, 7, FOLDER_EDGE)
    return pixels


def document(band):
    """A page over columns 3-12 and rows 1-14 with its top right corner folded over 3 pixels,
    three text lines on rows 8, 10 and 12, and a coloured band over rows 4-5 when given."""
    pixels = canvas(16, 16)
    fill(pixels, 3, 1, 12, 14, PAGE)
    frame(pixels, 3, 1, 12, 14, KIND_OUTLINE)
    for k in range(3):  # the fold: the corner cut away, its diagonal drawn
        for x in range(10 + k + 1, 13):
            pixels[1 + k][x] = CLEAR
        pixels[1 + k][10 + k] = KIND_OUTLINE
    fill(pixels, 10, 3, 12, 3, KIND_OUTLINE)
    if band is not None:
        fill(pixels, 4, 4, 11, 5, rgba(band))
    for y in (8, 10, 12):
        fill(pixels, 5, y, 10, y, (0xA0, 0xA0, 0xA0, 0xFF))
    return pixels


def drive(accent):
    """A drive: a box over columns 1-14 and rows 5-11, face 0xC8C8C8, edged, a slot on row 8 over
    columns 3-9 and a 2 x 2 light of `accent` at columns 11-12, rows 7-8."""
    pixels = canvas(16, 16)
    fill(pixels, 1, 5, 14, 11, (0xC8, 0xC8, 0xC8, 0xFF))
    frame(pixels, 1, 5, 14, 11, KIND_OUTLINE)
    fill(pixels, 3, 8, 9, 8, KIND_OUTLINE)
    fill(pixels, 11, 7, 12, 8, rgba(accent))
    return pixels


def disc(pixels, cx, cy, radius):
    """A disc of `radius` around (cx, cy): silver 0xD0D0E0 rim to a hole of radius 1.5."""
    for y in range(16):
        for x in range(16):
            r = math.hypot(x - cx, y - cy)
            if r <= radius:
                pixels[y][x] = KIND_OUTLINE if r > radius - 1 else (0xD0, 0xD0, 0xE0, 0xFF)
            if r <= 1.5:
                pixels[y][x] = CLEAR
    return pixels


def monitor(pixels, x1, y1, width, height):
    """A screen of width x height at (x1, y1), 0x3070C0 inside an outline, on a 1-pixel stand."""
    fill(pixels, x1, y1, x1 + width - 1, y1 + height - 1, (0x30, 0x70, 0xC0, 0xFF))
    frame(pixels, x1, y1, x1 + width - 1, y1 + height - 1, KIND_OUTLINE)
    middle = x1 + width // 2
    fill(pixels, middle, y1 + height, middle, y1 + height, KIND_OUTLINE)
    fill(pixels, middle - 1, y1 + height + 1, middle + 1, y1 + height + 1, KIND_OUTLINE)
    return pixels


def package(mark):
    """A box over columns 1-14 and rows 4-14, brown 0xB08850, its lid over rows 2-4, a tape down
    column 7-8; `mark` draws on it."""
    pixels = canvas(16, 16)
    fill(pixels, 1, 4, 14, 14, (0xB0, 0x88, 0x50, 0xFF))
    frame(pixels, 1, 4, 14, 14, KIND_OUTLINE)
    fill(pixels, 0, 2, 15, 4, (0xC8, 0xA0, 0x68, 0xFF))
    frame(pixels, 0, 2, 15, 4, KIND_OUTLINE)
    fill(pixels, 7, 2, 8, 14, (0xE8, 0xD8, 0xA8, 0xFF))
    if mark:
        mark(pixels)
    return pixels


def kind_icons():
    """The 27 kind icons of the file dialog, by the names its kinds load, and its up and
    new-folder buttons."""
    pictures = {
        "places/folder": folder(),
        "status/folderOpen": folder(open_front=True),
        "devices/computer": monitor(canvas(16, 16), 1, 1, 14, 10),
        "devices/driveHardDisk": drive(0x20C020),
        "devices/mediaOptical": disc(canvas(16, 16), 7.5, 7.5, 7.5),
        "devices/driveRemovableMedia": drive(0xF08020),
    }
    remote = drive(0x2080F0)  # a drive on a cable: column 7 from row 12 to a foot on row 14
    fill(remote, 7, 12, 7, 13, KIND_OUTLINE)
    fill(remote, 4, 14, 11, 14, KIND_OUTLINE)
    pictures["places/driveRemote"] = remote
    floppy = canvas(16, 16)  # a 14 x 14 square 0x283C78 with a 0xD0D0D0 shutter and a white label
    fill(floppy, 1, 1, 14, 14, (0x28, 0x3C, 0x78, 0xFF))
    frame(floppy, 1, 1, 14, 14, KIND_OUTLINE)
    fill(floppy, 4, 1, 10, 5, (0xD0, 0xD0, 0xD0, 0xFF))
    fill(floppy, 3, 9, 12, 14, PAGE)
    pictures["devices/mediaFloppy"] = floppy
    workgroup = canvas(16, 16)  # three 6 x 4 screens, two above joined to one below by a wire on row 8
    monitor(workgroup, 0, 0, 6, 4)
    monitor(workgroup, 10, 0, 6, 4)
    fill(workgroup, 3, 7, 12, 7, KIND_OUTLINE)
    fill(workgroup, 7, 7, 7, 8, KIND_OUTLINE)
    monitor(workgroup, 5, 9, 6, 4)
    pictures["places/networkWorkgroup"] = workgroup
    server = canvas(16, 16)  # a tower over columns 4-11, rows 0-15, with three bays and a light
    fill(server, 4, 0, 11, 15, (0xB8, 0xB8, 0xB8, 0xFF))
    frame(server, 4, 0, 11, 15, KIND_OUTLINE)
    for y in (3, 6, 9):
        fill(server, 6, y, 9, y, KIND_OUTLINE)
    fill(server, 9, 12, 9, 13, (0x20, 0xC0, 0x20, 0xFF))
    pictures["places/networkServer"] = server
    share = folder(body=(0x90, 0xB8, 0xE0, 0xFF))  # a blue folder on a cable foot like the remote drive
    fill(share, 7, 14, 7, 14, KIND_OUTLINE)
    fill(share, 4, 15, 11, 15, KIND_OUTLINE)
    pictures["places/folderRemote"] = share
    for name, band in DOCUMENT_BANDS.items():
        pictures[name] = document(band)
    speaker = canvas(16, 16)  # a speaker over rows 5-10 and a cone to rows 2-13, then two arcs
    fill(speaker, 1, 5, 3, 10, KIND_OUTLINE)
    for x in range(4, 8):
        fill(speaker, x, 5 - (x - 3), x, 10 + (x - 3), KIND_OUTLINE)
    for radius in (3, 6):
        for angle in range(-50, 51, 5):
            a = math.radians(angle)
            speaker[round(7.5 - radius * math.sin(a))][min(15, round(8 + radius * math.cos(a)))] = KIND_OUTLINE
    pictures["status/audioVolumeHigh"] = speaker
    pictures["mimeTypes/package"] = package(None)

    def gear(pixels):  # a 0x3060C0 disc of radius 3 with a hole, below the lid
        for y in range(16):
            for x in range(16):
                r = math.hypot(x - 11.5, y - 10.5)
                if r <= 3:
                    pixels[y][x] = (0x30, 0x60, 0xC0, 0xFF) if r > 1 else (0xB0, 0x88, 0x50, 0xFF)

    def optical(pixels):  # a silver disc of radius 4 in the lower right
        disc(pixels, 11, 10, 4)

    pictures["mimeTypes/packageSoftware"] = package(gear)
    pictures["mimeTypes/packageOpticalDisc"] = package(optical)

    up = canvas(16, 16)  # a green 0x208040 arrow: a head rows 1-7 widening 1 per row, a shaft columns 6-9
    for y in range(1, 8):
        fill(up, 8 - y, y, 7 + y, y, (0x20, 0x80, 0x40, 0xFF))
    fill(up, 6, 8, 9, 14, (0x20, 0x80, 0x40, 0xFF))
    pictures["actions/goUp"] = up
    new_folder = folder()  # a folder with a red 0xE02020 plus of 5 across centred at (11, 4)
    fill(new_folder, 9, 4, 13, 4, (0xE0, 0x20, 0x20, 0xFF))
    fill(new_folder, 11, 2, 11, 6, (0xE0, 0x20, 0x20, 0xFF))
    pictures["actions/folderNew"] = new_folder
    for name, pixels in pictures.items():
        write_file(os.path.join("resources", "zovra", *name.split("/")) + ".png", pixels)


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
    kind_icons()


if __name__ == "__main__":
    main()
