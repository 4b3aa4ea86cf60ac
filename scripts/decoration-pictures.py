#!/usr/bin/env python3
"""Draws the decoration-button pictures of the "Windows" skin: 9 x 9 black glyphs on a transparent
ground, centred on the 15 x 15 minimize, maximize, restore and close buttons. Run from the
repository's root; it rewrites resources/zovra/elements/area*.png."""
import os
import struct
import zlib

SIZE = 9

# '#' is ink, '.' is transparent.
GLYPHS = {
    "areaMinimize": [
        ".........",
        ".........",
        ".........",
        ".........",
        ".........",
        ".........",
        ".........",
        ".######..",
        ".######..",
    ],
    "areaMaximize": [
        "#########",
        "#########",
        "#.......#",
        "#.......#",
        "#.......#",
        "#.......#",
        "#.......#",
        "#.......#",
        "#########",
    ],
    "areaRestore": [
        "..######.",
        "..######.",
        "..#....#.",
        "######.#.",
        "######.#.",
        "#....###.",
        "#....#...",
        "#....#...",
        "######...",
    ],
    "areaClose": [
        "##.....##",
        ".##...##.",
        "..##.##..",
        "...###...",
        "...###...",
        "..##.##..",
        ".##...##.",
        "##.....##",
        ".........",
    ],
}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(rows):
    raw = b""
    for row in rows:
        assert len(row) == SIZE
        raw += b"\x00" + b"".join(b"\x00\x00\x00\xff" if c == "#" else b"\x00\x00\x00\x00" for c in row)
    header = struct.pack(">IIBBBBB", SIZE, len(rows), 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    folder = os.path.join("resources", "zovra", "elements")
    os.makedirs(folder, exist_ok=True)
    for name, rows in GLYPHS.items():
        assert len(rows) == SIZE
        with open(os.path.join(folder, name + ".png"), "wb") as out:
            out.write(png(rows))


if __name__ == "__main__":
    main()
