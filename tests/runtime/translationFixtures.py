#!/usr/bin/env python3
"""Makes the catalogues of the translation tests.

    translationFixtures.py OUT_DIR

msgfmt compiles the .po files of translations/ in both byte orders; Python writes the catalogues
msgfmt cannot: broken ones, and one holding two entries for the same text. Layout of OUT_DIR:
  disk/locale/<lang>/LC_MESSAGES/zovra.mo      the catalogues found from the working directory
  resources/zovra/locale/fr/LC_MESSAGES/zovra.mo  the one packed into the test program's archive
"""
import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def msgfmt(po, out, endianness):
    os.makedirs(os.path.dirname(out), exist_ok=True)
    subprocess.run(["msgfmt", "--endianness=" + endianness, "-o", out, po], check=True)


def catalogue(entries, order="<"):
    """A catalogue of (original, translation) byte pairs, in the given order, no hash table."""
    n = len(entries)
    originals_at = 28
    translations_at = originals_at + 8 * n
    data_at = translations_at + 8 * n
    data = b""
    tables = [b"", b""]
    for column in (0, 1):
        for entry in entries:
            text = entry[column]
            tables[column] += struct.pack(order + "II", len(text), data_at + len(data))
            data += text + b"\0"
    header = struct.pack(order + "7I", 0x950412DE, 0, n, originals_at, translations_at, 0, 0)
    return header + tables[0] + tables[1] + data


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main(out):
    disk = os.path.join(out, "disk", "locale")
    po = os.path.join(HERE, "translations")
    msgfmt(os.path.join(po, "de.po"), os.path.join(disk, "de", "LC_MESSAGES", "zovra.mo"), "little")
    msgfmt(os.path.join(po, "de.po"), os.path.join(disk, "deBE", "LC_MESSAGES", "zovra.mo"), "big")
    msgfmt(os.path.join(po, "fr.po"), os.path.join(out, "resources", "zovra", "locale", "fr", "LC_MESSAGES",
                                                   "zovra.mo"), "little")
    # A French catalogue on disk too: the archive's must win.
    write(os.path.join(disk, "fr", "LC_MESSAGES", "zovra.mo"), catalogue([(b"Open", b"Ouvrir (disque)")]))
    # The program's own catalogue, found through ":locale/..." for a module without a name.
    msgfmt(os.path.join(po, "de.po"), os.path.join(disk, "de", "LC_MESSAGES", "Sheetrelay.mo"), "little")

    write(os.path.join(disk, "dup", "LC_MESSAGES", "zovra.mo"),
          catalogue([(b"Open", b"first"), (b"Open", b"second"), (b"open", b"lower")]))
    write(os.path.join(disk, "badmagic", "LC_MESSAGES", "zovra.mo"), b"\x00" * 64)
    good = catalogue([(b"Open", b"Offen"), (b"Close", b"Zu")])
    # The string table's last offset points past the end of the file.
    past = bytearray(good)
    struct.pack_into("<I", past, 28 + 8 + 8 * 2 + 4, len(good) + 10)
    write(os.path.join(disk, "past", "LC_MESSAGES", "zovra.mo"), bytes(past))
    # A count far beyond the tables the file holds.
    huge = bytearray(good)
    struct.pack_into("<I", huge, 8, 0x7FFFFFFF)
    write(os.path.join(disk, "huge", "LC_MESSAGES", "zovra.mo"), bytes(huge))
    write(os.path.join(disk, "short", "LC_MESSAGES", "zovra.mo"), good[:20])


if __name__ == "__main__":
    main(sys.argv[1])
