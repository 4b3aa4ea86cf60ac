#!/usr/bin/env python3
"""Draws the controls' pictures into resources/zovra/elements/: one function per set of pictures,
each drawn from the numbers that define it. Run from the repository's root."""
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


def write(name, pixels):
    os.makedirs(FOLDER, exist_ok=True)
    with open(os.path.join(FOLDER, name + ".png"), "wb") as out:
        out.write(png(pixels))


INK = (0, 0, 0, 255)
CLEAR = (0, 0, 0, 0)


def scroll_arrows():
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
    for name, inside in turns.items():
        write(name, [[INK if inside(x, y) else CLEAR for x in range(size)] for y in range(size)])


def main():
    scroll_arrows()


if __name__ == "__main__":
    main()
