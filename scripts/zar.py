#!/usr/bin/env python3
"""The resource archive format in Python: packing folders, appending to a program, reading, checking.

The build appends resources/ to the programs that need it with `append`; the tests use this module
as an implementation independent of the C++ one, both to make archives the program must read and to
check every archive the program's writer closed.

Format (all integers unsigned 32-bit little-endian, every position an absolute offset in the host
file, 0 meaning none):
  header (16 bytes)   "zAR" E4 0B 0C 03 00, version 0x00010000, totalSize (sum of file sizes)
  root block (8)      first, last: the root folder's chain of entries
  entry blocks        type (1 file, 2 folder), created, modified, size, cSize, prev, next, nameLen,
                      the name (1-273 bytes, no "/" or "\" unless it is exactly one of them), then
                      a folder's 8-byte directory block, a file's cSize-byte zlib stream when cSize
                      is not 0, else its size raw bytes
  footer (4)          the archive's length, footer included, as the host file's last 4 bytes

Usage:
  zar.py pack OUTPUT FOLDER...       a new archive of the folders' merged trees
  zar.py append PROGRAM FOLDER...    the same, appended to PROGRAM (missing folders add nothing)
  zar.py check FILE...               checks archives as a writer must close them
  zar.py list FILE                   the tree with sizes
"""
import os
import struct
import sys
import zlib

RECOGNITION = b"zAR\xe4\x0b\x0c\x03\x00"
VERSION = 0x00010000
ENTRY_FILE = 1
ENTRY_FOLDER = 2
HEADER_SIZE = 16
DIRECTORY_SIZE = 8
ENTRY_SIZE = 32
MAX_NAME = 273
LEVEL = 9


class ArchiveError(Exception):
    pass


def valid_name(name):
    """A name as stored: 1-273 bytes, without separators unless it is exactly one."""
    return 1 <= len(name) <= MAX_NAME and (name in (b"/", b"\\") or (b"/" not in name and b"\\" not in name))


# ---- Writing ----

class Node:
    """A folder (children by name) or a file (its bytes) to be packed."""

    def __init__(self, data=None, created=0, modified=0):
        self.children = {} if data is None else None
        self.data = data
        self.created = created
        self.modified = modified


def tree_of_folders(folders):
    """The merged tree of `folders` (missing ones add nothing), names sorted for a stable layout."""
    root = Node()
    for folder in folders:
        if os.path.isdir(folder):
            merge_folder(root, folder)
    return root


def merge_folder(node, folder):
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        key = name.encode("utf-8")
        if not valid_name(key):
            raise ArchiveError("%s: not a name an archive can hold" % path)
        stamp = int(os.stat(path).st_mtime) & 0xFFFFFFFF
        if os.path.isdir(path):
            child = node.children.setdefault(key, Node(created=stamp, modified=stamp))
            if child.children is None:
                raise ArchiveError("%s: a file of that name is packed already" % path)
            merge_folder(child, path)
        else:
            if key in node.children:
                raise ArchiveError("%s: packed twice" % path)
            with open(path, "rb") as f:
                node.children[key] = Node(f.read(), stamp, stamp)


def pack(root, base=0, level=LEVEL, compress=True):
    """The bytes of an archive of `root` that will start at host offset `base`. Files are stored
    as zlib streams at `level` (kept even when larger), empty files and `compress`=False raw."""
    out = bytearray()
    out += RECOGNITION + struct.pack("<II", VERSION, 0) + bytes(DIRECTORY_SIZE)
    total = write_folder(out, base, root, base + HEADER_SIZE, level, compress)
    struct.pack_into("<I", out, 12, total & 0xFFFFFFFF)
    out += struct.pack("<I", len(out) + 4)
    return bytes(out)


def write_folder(out, base, node, directory, level, compress):
    first = last = 0
    total = 0
    for name, child in node.children.items():
        position = base + len(out)
        if child.children is not None:
            kind, size, stored = ENTRY_FOLDER, 0, None
        else:
            kind, size = ENTRY_FILE, len(child.data)
            stored = zlib.compress(child.data, level) if compress and size else child.data
            total += size
        c_size = len(stored) if stored is not None and stored is not child.data else 0
        out += struct.pack("<8I", kind, child.created, child.modified, size, c_size, last, 0, len(name)) + name
        if kind == ENTRY_FOLDER:
            block = base + len(out)
            out += bytes(DIRECTORY_SIZE)
            total += write_folder(out, base, child, block, level, compress)
        else:
            out += stored
        if last:
            struct.pack_into("<I", out, last - base + 24, position)
        first = first or position
        last = position
    struct.pack_into("<II", out, directory - base, first, last)
    return total


# ---- Reading ----

def locate(data):
    """archiveStart by the reader's order (offset 0, then behind the footer), or None."""
    if len(data) >= HEADER_SIZE and data[:8] == RECOGNITION:
        return 0
    if len(data) >= HEADER_SIZE + 4:
        length = struct.unpack_from("<I", data, len(data) - 4)[0]
        start = len(data) - length
        if length <= len(data) and len(data) - start >= HEADER_SIZE and data[start:start + 8] == RECOGNITION:
            return start
    return None


class Entry:
    def __init__(self, position, fields, name):
        (self.type, self.created, self.modified, self.size, self.c_size, self.prev, self.next,
         self.name_len) = fields
        self.position = position
        self.name = name
        self.children = []

    @property
    def data_position(self):
        return self.position + ENTRY_SIZE + self.name_len

    @property
    def block_size(self):
        data = DIRECTORY_SIZE if self.type != ENTRY_FILE else (self.c_size or self.size)
        return ENTRY_SIZE + self.name_len + data


class Archive:
    """A whole archive read strictly: any damage raises ArchiveError."""

    def __init__(self, data):
        self.data = data
        self.start = locate(data)
        if self.start is None:
            raise ArchiveError("no archive")
        self.version, self.total_size = struct.unpack_from("<II", data, self.start + 8)
        self.visited = set()
        self.root = self.read_folder(self.start + HEADER_SIZE)

    def uints(self, position, count):
        if position < self.start or position + 4 * count > len(self.data):
            raise ArchiveError("position %d outside the archive" % position)
        return struct.unpack_from("<%dI" % count, self.data, position)

    def read_folder(self, directory):
        first, last = self.uints(directory, 2)
        if (first == 0) != (last == 0):
            raise ArchiveError("folder at %d: first %d, last %d" % (directory, first, last))
        children, previous, position = [], 0, first
        while position:
            if position in self.visited:
                raise ArchiveError("entry %d reached twice" % position)
            self.visited.add(position)
            if position < self.start + HEADER_SIZE + DIRECTORY_SIZE:
                raise ArchiveError("entry %d before the first block" % position)
            fields = self.uints(position, 8)
            if fields[7] > MAX_NAME:
                raise ArchiveError("entry %d: name of %d bytes" % (position, fields[7]))
            name_at = position + ENTRY_SIZE
            entry = Entry(position, fields, bytes(self.data[name_at:name_at + fields[7]]))
            if entry.prev != previous:
                raise ArchiveError("entry %d: prev %d, expected %d" % (position, entry.prev, previous))
            if entry.position + entry.block_size > len(self.data):
                raise ArchiveError("entry %d passes the end" % position)
            if entry.type == ENTRY_FOLDER:
                entry.children = self.read_folder(entry.data_position)
            elif entry.type != ENTRY_FILE:
                raise ArchiveError("entry %d: type %d" % (position, entry.type))
            children.append(entry)
            previous, position = position, entry.next
        if previous != last:
            raise ArchiveError("folder at %d: chain ends at %d, last is %d" % (directory, previous, last))
        return children

    def content(self, entry):
        at = entry.data_position
        if not entry.c_size:
            return bytes(self.data[at:at + entry.size])
        inflated = zlib.decompress(bytes(self.data[at:at + entry.c_size]))
        if len(inflated) != entry.size:
            raise ArchiveError("%r inflates to %d bytes, not %d" % (entry.name, len(inflated), entry.size))
        return inflated

    def entries(self, folder=None, path=b""):
        """(path, entry) for every entry, depth first."""
        for entry in self.root if folder is None else folder:
            name = path + b"/" + entry.name if path else entry.name
            yield name, entry
            yield from self.entries(entry.children, name)


def check_closed(data):
    """Raises ArchiveError unless `data` holds an archive as a writer leaves it closed: packed
    blocks without gaps, footer = length, totalSize right, consistent chains, sound streams,
    valid names. Answers the Archive."""
    archive = Archive(data)
    start = archive.start
    if struct.unpack_from("<I", data, len(data) - 4)[0] != len(data) - start:
        raise ArchiveError("footer is not the archive's length")
    if archive.version != VERSION:
        raise ArchiveError("version %#x" % archive.version)
    blocks, total = [], 0
    for path, entry in archive.entries():
        if not valid_name(entry.name):
            raise ArchiveError("invalid name %r" % path)
        blocks.append((entry.position, entry.block_size))
        if entry.type == ENTRY_FILE:
            total += entry.size
            archive.content(entry)
    if total & 0xFFFFFFFF != archive.total_size:
        raise ArchiveError("totalSize %d, files hold %d" % (archive.total_size, total))
    at = start + HEADER_SIZE + DIRECTORY_SIZE
    for position, size in sorted(blocks):
        if position != at:
            raise ArchiveError("gap or overlap at %d (block at %d)" % (at, position))
        at += size
    if at + 4 != len(data):
        raise ArchiveError("%d bytes between the last block and the footer" % (len(data) - 4 - at))
    return archive


def main(argv):
    if len(argv) >= 3 and argv[1] == "pack":
        with open(argv[2], "wb") as f:
            f.write(pack(tree_of_folders(argv[3:])))
    elif len(argv) >= 3 and argv[1] == "append":
        with open(argv[2], "r+b") as f:
            f.seek(0, 2)
            base = f.tell()
            f.write(pack(tree_of_folders(argv[3:]), base))
    elif len(argv) >= 3 and argv[1] == "check":
        for name in argv[2:]:
            with open(name, "rb") as f:
                try:
                    check_closed(f.read())
                except (ArchiveError, zlib.error, struct.error) as error:
                    print("%s: %s" % (name, error))
                    return 1
        print("%d archives checked" % (len(argv) - 2))
    elif len(argv) == 3 and argv[1] == "list":
        with open(argv[2], "rb") as f:
            archive = Archive(f.read())
        for path, entry in archive.entries():
            kind = "dir " if entry.type == ENTRY_FOLDER else "file"
            print("%s %10d %10d %s" % (kind, entry.size, entry.c_size, path.decode("utf-8", "replace")))
    else:
        print(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
