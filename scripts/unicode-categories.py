#!/usr/bin/env python3
# Generates the Unicode category data file the runtime carries in its resource archive, from the
# Unicode Character Database's DerivedGeneralCategory.txt (Debian's unicode-data package):
#
#   unicode-categories.py <DerivedGeneralCategory.txt> <output file>
#
# One line per range, sorted by code point, comments dropped, in the form the Unicode module reads:
# the first code point in lower-case hexadecimal (at least 4 digits), ".." and the last one for a
# range of more than one, padded with spaces to 14 characters, "; " and the two-letter category:
#
#   0000..001f    ; Cc
#   0020          ; Zs
#
# The ranges must cover U+0000 to U+10FFFF with no gap and no overlap; anything else is an error.
import os
import sys

CATEGORIES = {"Mn", "Mc", "Me", "Nd", "Nl", "No", "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co", "Cn", "Lu",
              "Ll", "Lt", "Lm", "Lo", "Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So"}


def read_ranges(path):
    ranges = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            points, category = (part.strip() for part in line.split(";"))
            if category not in CATEGORIES:
                sys.exit("%s:%d: unknown category %r" % (path, number, category))
            first, _, last = points.partition("..")
            ranges.append((int(first, 16), int(last or first, 16), category))
    ranges.sort()
    expected = 0
    for first, last, category in ranges:
        if first != expected or last < first:
            sys.exit("%s: ranges do not follow each other at U+%04X" % (path, first))
        expected = last + 1
    if expected != 0x110000:
        sys.exit("%s: the ranges end at U+%04X" % (path, expected))
    return ranges


def line_of(first, last, category):
    points = "%04x" % first if first == last else "%04x..%04x" % (first, last)
    return "%-14s; %s\n" % (points, category)


def main():
    source, output = sys.argv[1], sys.argv[2]
    ranges = read_ranges(source)
    os.makedirs(os.path.dirname(output) or ".", exist_ok=True)
    with open(output + ".new", "w", encoding="ascii", newline="\n") as f:
        f.writelines(line_of(*r) for r in ranges)
    os.replace(output + ".new", output)


if __name__ == "__main__":
    main()
