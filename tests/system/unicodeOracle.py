# Checks the categories the Unicode module answers (unicode-categories.bin, one byte per code point
# from U+0000 to U+10FFFF, written by UnicodeTest.DumpEveryCodePoint) against Debian's
# DerivedGeneralCategory.txt, read here on its own, and against Python's unicodedata for every code
# point that is assigned in Python's Unicode version (all of them when the versions are the same).
# Fails when the test wrote nothing (it failed or did not run).
import os
import sys
import unicodedata

# ORDER CharCategory: the module's numbering.
NAMES = ["none", "Mn", "Mc", "Me", "Nd", "Nl", "No", "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co", "Cn", "Lu",
         "Ll", "Lt", "Lm", "Lo", "Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So"]


def debian_categories(path):
    categories = [None] * 0x110000
    version = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            if version is None and line.startswith("# DerivedGeneralCategory-"):
                version = line.split("-", 1)[1].rsplit(".txt", 1)[0]
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            points, category = (part.strip() for part in line.split(";"))
            first, _, last = points.partition("..")
            for c in range(int(first, 16), int(last or first, 16) + 1):
                categories[c] = category
    return categories, version


def main():
    folder, source = sys.argv[1], sys.argv[2]
    path = os.path.join(folder, "unicode-categories.bin")
    if not os.path.exists(path):
        print("FAILED: no categories to check (UnicodeTest.DumpEveryCodePoint failed or did not run)")
        return 1
    dump = open(path, "rb").read()
    if len(dump) != 0x110000:
        print("the dump holds %d code points" % len(dump))
        return 1
    ours = [NAMES[b] if b < len(NAMES) else "?%d" % b for b in dump]
    debian, version = debian_categories(source)
    wrong = [c for c in range(0x110000) if ours[c] != debian[c]]
    if wrong:
        print("%d code points differ from %s, first U+%04X: %s, not %s" %
              (len(wrong), source, wrong[0], ours[wrong[0]], debian[wrong[0]]))
        return 1
    same_version = version == unicodedata.unidata_version
    compared = 0
    for c in range(0x110000):
        expected = unicodedata.category(chr(c))
        if not same_version and expected == "Cn":
            continue  # perhaps assigned in the newer version
        compared += 1
        if ours[c] != expected:
            print("U+%04X is %s; Python's unicodedata %s says %s" % (c, ours[c], unicodedata.unidata_version, expected))
            return 1
    print("every code point matches %s (Unicode %s); %d match unicodedata %s" %
          (os.path.basename(source), version, compared, unicodedata.unidata_version))
    return 0


if __name__ == "__main__":
    sys.exit(main())
