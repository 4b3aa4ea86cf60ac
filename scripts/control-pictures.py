#!/usr/bin/env python3
"""Draws the controls' pictures from numbers: the placeholder a picture shows without an image, and
the class icons of the controls. Run from the repository's root; each function rewrites its own
files under resources/. Every picture is 8-bit RGBA; pixels outside a shape are transparent."""
import os
import struct
import zlib

CLEAR = (0, 0, 0, 0)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(pixels):
    """pixels: rows of (r, g, b, a) tuples, all rows one width."""
    width, height = len(pixels[0]), len(pixels)
    raw = b""
    for row in pixels:
        assert len(row) == width
        raw += b"\x00" + b"".join(bytes(p) for p in row)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def write(path, pixels):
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
    write(os.path.join("resources", "mimeTypes", "image.png"), image_picture(32))
    write(os.path.join("resources", "zovra", "mimeTypes", "image.png"), image_picture(16))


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
    return write(os.path.join("resources", "zovra", "controls", "label.png"), pixels)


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
    write(os.path.join("resources", "zovra", "controls", "progressBar.png"), pixels)


def main():
    picture_placeholder()
    label_icon()
    progress_bar_icon()


if __name__ == "__main__":
    main()
