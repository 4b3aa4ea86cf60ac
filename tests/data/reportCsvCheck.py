#!/usr/bin/env python3
"""Reads back with Python's csv module the CSV files the report tests left, and checks each
against the label texts that made it.

  reportCsvCheck.py FOLDER

Each NAME.csv of FOLDER has a NAME.expected beside it: one line per CSV line, "L" for a line,
then "F" and the field's UTF-8 text in hexadecimal for each of its fields ("F" alone for an
empty text). The checks, independent of the C++ writer:
  - the file starts with a UTF-8 byte-order mark exactly when some text holds a character past
    U+00FF, and is Latin-1 otherwise;
  - csv reads back, line by line, each text cut as the export cuts it: whole characters while
    the bytes between the quotes, in the file's encoding and with each quote doubled, stay within
    4094.
"""
import csv
import io
import os
import sys

MAX_FIELD = 4094


def cut(text, encoding):
    used, kept = 0, []
    for ch in text:
        size = 2 if ch == '"' else len(ch.encode(encoding))
        if used + size > MAX_FIELD:
            break
        used += size
        kept.append(ch)
    return "".join(kept)


def expected_lines(path):
    lines = []
    with open(path, encoding="ascii") as f:
        for row in f.read().split("\n"):
            if not row:
                continue
            if row == "L":
                lines.append([])
            else:
                lines[-1].append(bytes.fromhex(row[1:].strip()).decode("utf-8"))
    return lines


def check(csv_path, expected_path):
    lines = expected_lines(expected_path)
    utf8 = any(ord(ch) > 0xFF for line in lines for text in line for ch in text)
    data = open(csv_path, "rb").read()
    has_mark = data.startswith(b"\xef\xbb\xbf")
    if has_mark != utf8:
        return "byte-order mark %s, but the texts %s a character past U+00FF" % (
            "present" if has_mark else "missing", "hold" if utf8 else "do not hold")
    encoding = "utf-8" if utf8 else "latin-1"
    text = data[3:].decode("utf-8") if utf8 else data.decode("latin-1")
    rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    want = [[cut(t, encoding) for t in line] for line in lines]
    if rows != want:
        for i, (got, expected) in enumerate(zip(rows, want)):
            if got != expected:
                return "line %d: read %r, expected %r" % (i + 1, got[:4], expected[:4])
        return "%d lines read, %d expected" % (len(rows), len(want))
    return None


def main(folder):
    names = sorted(n[:-4] for n in os.listdir(folder) if n.endswith(".csv")) if os.path.isdir(folder) else []
    if not names:
        print("no CSV file in %s: the tests that leave them did not run" % folder)
        return 1
    failed = 0
    for name in names:
        problem = check(os.path.join(folder, name + ".csv"), os.path.join(folder, name + ".expected"))
        if problem:
            print("%s: %s" % (name, problem))
            failed = 1
    print("%d files read back" % len(names))
    return failed


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
