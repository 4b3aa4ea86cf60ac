"""The About box's logo, drawn from the numbers below (program-pictures.py writes it): a sheet of
paper, an arrow and an archive's cabinet on the left, "SHEET" over "RELAY" in block letters on
the right, on the box's own white, 318 x 94.

The picture is written as a binary PPM and encoded by Debian's cjpeg with fixed options, so the
bytes are the same wherever the same cjpeg runs. No colour is black: drawn transparent on an 8- or
16-bit screen a black pixel would be left out."""
import os
import shutil
import subprocess

WIDTH, HEIGHT = 318, 94

BACKGROUND = 0xFFFFFF  # the About box's background behind the logo
EDGE = 0x555753
SHEET = 0xFFFFFF
FOLD = 0xD3D7CF
TEXT_LINE = 0xBABDB6
ARROW = 0xCE5C00
CABINET = 0xD3D7CF
LETTERS = 0x204A87

# The block letters, five columns by seven rows, "#" for a filled cell.
GLYPHS = {
    "A": (".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"),
    "E": ("#####", "#....", "#....", "####.", "#....", "#....", "#####"),
    "H": ("#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"),
    "L": ("#....", "#....", "#....", "#....", "#....", "#....", "#####"),
    "R": ("####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"),
    "S": (".####", "#....", "#....", ".###.", "....#", "....#", "####."),
    "T": ("#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."),
    "Y": ("#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."),
}
CELL = 4  # pixels per glyph cell
GAP = 1  # empty cells between letters
LINE_GAP = 10  # pixels between the two lines
WORDS = ("SHEET", "RELAY")
TEXT_LEFT = 156  # the words are centred between here and the right edge

# The sheet: its box, the folded corner's size and the text lines on it (top, left, right).
SHEET_BOX = (10, 8, 58, 86)  # left, top, right, bottom (exclusive)
FOLD_SIZE = 12
LINES = ((28, 18, 50), (38, 18, 50), (48, 18, 50), (58, 18, 42))
LINE_HEIGHT = 3
# The arrow across the middle: shaft from SHAFT_LEFT to HEAD_LEFT, its head to HEAD_RIGHT.
MIDDLE = 47
SHAFT_LEFT, HEAD_LEFT, HEAD_RIGHT = 66, 86, 102
SHAFT_HALF, HEAD_HALF = 4, 12
# The cabinet: its box and three drawers, each with a handle in its middle.
CABINET_BOX = (108, 16, 148, 86)
DRAWERS = 3
HANDLE = (12, 4)  # width, height
BORDER = 2  # pixels of every outline


def fill(pixels, left, top, right, bottom, color):
    for y in range(max(top, 0), min(bottom, HEIGHT)):
        row = pixels[y]
        for x in range(max(left, 0), min(right, WIDTH)):
            row[x] = color


def outline(pixels, left, top, right, bottom, color):
    fill(pixels, left, top, right, top + BORDER, color)
    fill(pixels, left, bottom - BORDER, right, bottom, color)
    fill(pixels, left, top, left + BORDER, bottom, color)
    fill(pixels, right - BORDER, top, right, bottom, color)


def draw_sheet(pixels):
    left, top, right, bottom = SHEET_BOX
    fill(pixels, left, top, right, bottom, SHEET)
    outline(pixels, left, top, right, bottom, EDGE)
    # The folded corner: background above the diagonal, the edge along it, the flap below it.
    corner = right - FOLD_SIZE
    for y in range(top, top + FOLD_SIZE):
        for x in range(corner, right):
            across = (x - corner) - (y - top)
            pixels[y][x] = BACKGROUND if across >= BORDER else EDGE if across > -BORDER else FOLD
    fill(pixels, corner, top + FOLD_SIZE - BORDER, right, top + FOLD_SIZE, EDGE)
    fill(pixels, corner, top, corner + BORDER, top + FOLD_SIZE, EDGE)
    for line_top, line_left, line_right in LINES:
        fill(pixels, line_left, line_top, line_right, line_top + LINE_HEIGHT, TEXT_LINE)


def draw_arrow(pixels):
    fill(pixels, SHAFT_LEFT, MIDDLE - SHAFT_HALF, HEAD_LEFT, MIDDLE + SHAFT_HALF + 1, ARROW)
    for x in range(HEAD_LEFT, HEAD_RIGHT):
        half = HEAD_HALF * (HEAD_RIGHT - x) // (HEAD_RIGHT - HEAD_LEFT)
        fill(pixels, x, MIDDLE - half, x + 1, MIDDLE + half + 1, ARROW)


def draw_cabinet(pixels):
    left, top, right, bottom = CABINET_BOX
    fill(pixels, left, top, right, bottom, CABINET)
    outline(pixels, left, top, right, bottom, EDGE)
    height = (bottom - top) // DRAWERS
    middle = (left + right) // 2
    for i in range(DRAWERS):
        drawer_top = top + i * height
        if i:
            fill(pixels, left, drawer_top - BORDER // 2, right, drawer_top + BORDER - BORDER // 2, EDGE)
        handle_top = drawer_top + (height - HANDLE[1]) // 2
        fill(pixels, middle - HANDLE[0] // 2, handle_top, middle + HANDLE[0] // 2, handle_top + HANDLE[1], EDGE)


def draw_words(pixels):
    columns = len(WORDS[0]) * (5 + GAP) - GAP
    width = columns * CELL
    height = len(WORDS) * 7 * CELL + (len(WORDS) - 1) * LINE_GAP
    left = TEXT_LEFT + (WIDTH - TEXT_LEFT - width) // 2
    top = (HEIGHT - height) // 2
    for line, word in enumerate(WORDS):
        y0 = top + line * (7 * CELL + LINE_GAP)
        for i, letter in enumerate(word):
            x0 = left + i * (5 + GAP) * CELL
            for row, cells in enumerate(GLYPHS[letter]):
                for column, cell in enumerate(cells):
                    if cell == "#":
                        x, y = x0 + column * CELL, y0 + row * CELL
                        fill(pixels, x, y, x + CELL, y + CELL, LETTERS)


def logo():
    """Rows of 0xRRGGBB colours."""
    pixels = [[BACKGROUND] * WIDTH for _ in range(HEIGHT)]
    draw_sheet(pixels)
    draw_arrow(pixels)
    draw_cabinet(pixels)
    draw_words(pixels)
    return pixels


def ppm(pixels):
    body = bytearray()
    for row in pixels:
        for color in row:
            body += bytes(((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF))
    return b"P6\n%d %d\n255\n" % (len(pixels[0]), len(pixels)) + bytes(body)


# Full-resolution colour (no chroma subsampling keeps the letters' edges clean), a fixed quality
# and optimised Huffman tables; baseline, so every decoder reads it.
CJPEG_OPTIONS = ["-quality", "95", "-sample", "1x1", "-optimize", "-dct", "int"]


def write_logo(jpeg_path, ppm_path):
    """Writes the drawing to `ppm_path` and its JPEG to `jpeg_path`; an error text, or None."""
    cjpeg = shutil.which("cjpeg")
    if not cjpeg:
        return "cjpeg is missing (install Debian's libjpeg-turbo-progs): it encodes the About box's logo"
    os.makedirs(os.path.dirname(ppm_path), exist_ok=True)
    with open(ppm_path, "wb") as f:
        f.write(ppm(logo()))
    done = subprocess.run([cjpeg, *CJPEG_OPTIONS, "-outfile", jpeg_path, ppm_path], capture_output=True, text=True)
    if done.returncode != 0:
        return "cjpeg failed on %s: %s" % (ppm_path, done.stderr.strip())
    return None
