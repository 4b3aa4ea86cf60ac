#!/usr/bin/env python3
"""Archives made by the independent Python implementation (scripts/zar.py) for the archive tests.

  archiveFixtures.py make FOLDER     writes the archives below into FOLDER (at build time)
  archiveFixtures.py check FOLDER    checks every archive the writer tests left in FOLDER; fails
                                     when there is none

Sound archives: raw and compressed entries, a stream larger than its data, nested folders, names
in mixed case, one appended to 1,000 bytes of other data. Damaged ones: a chain that loops, a
position past the end, a name of 274 bytes, a stream zlib refuses, a stream that inflates to
another size, a stream cut short. The C++ tests know the contents from the same rules.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import zar  # noqa: E402


def pattern(count, step):
    """Bytes i * step mod 251: compressible, not trivially (the C++ tests compute the same)."""
    return bytes((i * step) % 251 for i in range(count))


def sound_tree():
    root = zar.Node()
    root.children[b"hello.txt"] = zar.Node(b"Hello, archive\n", 1000, 2000)
    docs = root.children[b"Docs"] = zar.Node(created=3000, modified=4000)
    docs.children[b"ReadMe.TXT"] = zar.Node(b"Read me first.\n", 5000, 6000)
    deep = docs.children[b"Deep"] = zar.Node()
    deep.children[b"pattern.bin"] = zar.Node(pattern(100000, 7))
    deep.children[b"empty"] = zar.Node(b"")
    root.children[b"x"] = zar.Node(b"!")  # its stream is larger than its one byte
    root.children[b"Empty Folder"] = zar.Node()
    return root


def entry_positions(data):
    return {path: entry for path, entry in zar.Archive(data).entries()}


def damaged(data, edit):
    data = bytearray(data)
    edit(data, entry_positions(bytes(data)))
    return bytes(data)


def loop(data, entries):
    # The last root entry's next leads back to the first: the chain never ends.
    first = struct.unpack_from("<I", data, 16)[0]
    last = struct.unpack_from("<I", data, 20)[0]
    struct.pack_into("<I", data, last + 24, first)


def self_loop(data, entries):
    # A folder whose chain starts at the folder's own entry.
    docs = entries[b"Docs"]
    struct.pack_into("<II", data, docs.data_position, docs.position, docs.position)


def past_end(data, entries):
    struct.pack_into("<I", data, entries[b"hello.txt"].position + 24, len(data) + 4096)


def long_name(data, entries):
    struct.pack_into("<I", data, entries[b"hello.txt"].position + 28, 274)


def bad_stream(data, entries):
    entry = entries[b"Docs/Deep/pattern.bin"]
    at = entry.data_position + 2
    data[at:at + 16] = b"\xff" * 16


def wrong_size(data, entries):
    # The stream is sound but inflates to one byte more than the header says.
    struct.pack_into("<I", data, entries[b"Docs/Deep/pattern.bin"].position + 12, 100000 - 1)


def huge_size(data, entries):
    # A size far beyond what the stream holds must not make the reader allocate it.
    struct.pack_into("<I", data, entries[b"hello.txt"].position + 12, 0xFFFFFFF0)


def short_stream(data, entries):
    # cSize claims more than the archive holds.
    struct.pack_into("<I", data, entries[b"Docs/Deep/pattern.bin"].position + 16, len(data))


def make(folder):
    os.makedirs(folder, exist_ok=True)
    plain = zar.pack(sound_tree(), compress=False)
    packed = zar.pack(sound_tree())
    files = {
        "plain.zar": plain,
        "packed.zar": packed,
        "appended.bin": pattern(1000, 3) + zar.pack(sound_tree(), base=1000),
        "empty.zar": zar.pack(zar.Node()),
        "loop.zar": damaged(plain, loop),
        "selfLoop.zar": damaged(plain, self_loop),
        "pastEnd.zar": damaged(plain, past_end),
        "longName.zar": damaged(plain, long_name),
        "badStream.zar": damaged(packed, bad_stream),
        "wrongSize.zar": damaged(packed, wrong_size),
        "hugeSize.zar": damaged(packed, huge_size),
        "shortStream.zar": damaged(packed, short_stream),
        "noArchive.bin": pattern(500, 5),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def check(folder):
    names = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    if not names:
        print("FAILED: no archive written by the writer tests in %s (they failed or did not run)" % folder)
        return 1
    failed = 0
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        try:
            zar.check_closed(data)
        except Exception as error:  # any failure of the reader is a fault of the writer
            print("%s: %s" % (name, error))
            failed += 1
    print("%d archives checked, %d faulty" % (len(names), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "make":
        make(sys.argv[2])
        sys.exit(0)
    if len(sys.argv) == 3 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2]))
    print(__doc__)
    sys.exit(2)
