#!/usr/bin/env python3
"""Checks the pixel data of received pages against the pixels queuetool queued.

    checkPixels.py RAW ROWS COLS PAGE

RAW is the pixel data dcmdump wrote (+W); page PAGE of ROWS x COLS has, at row r and column c,
the red, green and blue of queuetool's PagePixel(PAGE, r, c); the data may end with one pad byte.
"""
import sys

raw = open(sys.argv[1], "rb").read()
rows, cols, page = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
expected = bytearray()
for r in range(rows):
    for c in range(cols):
        expected += bytes([(r * 7 + c * 3 + page) & 0xFF, (r + c * 5) & 0xFF, (r * 11 + page * 13) & 0xFF])
if raw not in (bytes(expected), bytes(expected) + b"\0"):
    sys.exit("pixels differ from page %d (%d bytes, %d expected)" % (page, len(raw), len(expected)))
