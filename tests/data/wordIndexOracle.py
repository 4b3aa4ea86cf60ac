#!/usr/bin/env python3
"""The table editor's word index file, written and read independently of the program.

Format: a 4-byte big-endian entry count n, then the tree in pre-order. An entry is its number
(its pre-order position from 1; 0 for no entry, and nothing follows), its key (UTF-8 and a NUL),
its ids (a count and that many numbers, or 0xFFFFFFFF for no list), the numbers of the entries it
refers to (the same way), then its left and its right entry.

  wordIndexOracle.py make DIR    writes DIR/python.search (a tree made here) and DIR/python.dump
  wordIndexOracle.py check DIR   reads DIR/ours.search (left by the program's test) and compares
                                 its dump with DIR/ours.dump (the program's own dump of its tree)

A dump has one line per entry in pre-order: key, ids, referred keys, subtree height (in edges),
tab-separated; "-" for a missing list.
"""
import os
import struct
import sys

NONE = 0xFFFFFFFF


class Entry:
    def __init__(self, key, ids=None, words=None):
        self.key = key
        self.ids = ids
        self.words = words  # keys of the entries referred to
        self.left = None
        self.right = None


def balanced(entries):
    """A perfectly balanced tree of entries sorted by key bytes."""
    if not entries:
        return None
    middle = len(entries) // 2
    root = entries[middle]
    root.left = balanced(entries[:middle])
    root.right = balanced(entries[middle + 1:])
    return root


def preorder(root):
    out, stack = [], [root] if root else []
    while stack:
        node = stack.pop()
        out.append(node)
        if node.right:
            stack.append(node.right)
        if node.left:
            stack.append(node.left)
    return out


def write(root):
    nodes = preorder(root)
    number = {id(n): i + 1 for i, n in enumerate(nodes)}
    by_key = {n.key: n for n in nodes}
    out = bytearray(struct.pack(">I", len(nodes)))

    def put(node):
        if node is None:
            out.extend(struct.pack(">I", 0))
            return
        out.extend(struct.pack(">I", number[id(node)]))
        out.extend(node.key + b"\0")
        for values in (node.ids, None if node.words is None else [number[id(by_key[k])] for k in node.words]):
            if values is None:
                out.extend(struct.pack(">I", NONE))
            else:
                out.extend(struct.pack(">I", len(values)))
                for v in values:
                    out.extend(struct.pack(">I", v))
        put(node.left)
        put(node.right)

    put(root)
    return bytes(out)


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def uint(self):
        if self.at + 4 > len(self.data):
            raise ValueError("cut short")
        value = struct.unpack_from(">I", self.data, self.at)[0]
        self.at += 4
        return value

    def text(self):
        end = self.data.index(b"\0", self.at)
        value = self.data[self.at:end]
        self.at = end + 1
        return value

    def values(self):
        count = self.uint()
        return None if count == NONE else [self.uint() for _ in range(count)]


def read(data):
    """The root of the tree a file holds, every entry checked as the program checks it."""
    r = Reader(data)
    total = r.uint()
    entries, refs = [], []

    def entry(level):
        number = r.uint()
        if number == 0:
            return None
        if level >= 64 or number != len(entries) + 1 or number > total:
            raise ValueError("bad number %d" % number)
        node = Entry(r.text(), r.values())
        entries.append(node)
        refs.append(r.values())
        node.left = entry(level + 1)
        node.right = entry(level + 1)
        return node

    root = entry(0)
    if len(entries) != total:
        raise ValueError("count %d for %d entries" % (total, len(entries)))
    for node, numbers in zip(entries, refs):
        if numbers is not None:
            if any(n < 1 or n > total for n in numbers):
                raise ValueError("reference to no entry")
            node.words = [entries[n - 1].key for n in numbers]
    keys = []

    def walk(node):
        if node is None:
            return -1
        left = walk(node.left)
        keys.append(node.key)
        right = walk(node.right)
        if abs(left - right) > 1:
            raise ValueError("unbalanced at %r" % node.key)
        node.height = max(left, right) + 1
        return node.height

    walk(root)
    if any(a >= b for a, b in zip(keys, keys[1:])):
        raise ValueError("keys out of order")
    return root


def dump(root):
    def values(v, fmt):
        return "-" if v is None else ",".join(fmt(x) for x in v)

    lines = []
    for n in preorder(root):
        lines.append("\t".join([n.key.decode("utf-8", "replace"), values(n.ids, str),
                                values(n.words, lambda k: k.decode("utf-8", "replace")), str(n.height)]))
    return "".join(line + "\n" for line in lines)


def made_here():
    """Entries of three records (1 "Ann", 2 "Bob", 3 "Ann Bo") with an accented key, a key of
    several words' ids, a referring entry, an empty list and a missing one."""
    entries = [
        Entry(b"ann", [1, 3], []),
        Entry(b"an", [1, 3], [b"ann"]),
        Entry(b"bo", [3, 2]),
        Entry(b"bob", [2], None),
        Entry("bø".encode(), [3]),
        Entry(b"zz", None, None),
        Entry(b"'", [], None),
        Entry(b"a", None, None),
    ]
    entries.sort(key=lambda e: e.key)
    root = balanced(entries)
    return root


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("make", "check"):
        print(__doc__)
        return 2
    folder = sys.argv[2]
    if sys.argv[1] == "make":
        os.makedirs(folder, exist_ok=True)
        data = write(made_here())
        with open(os.path.join(folder, "python.search"), "wb") as f:
            f.write(data)
        with open(os.path.join(folder, "python.dump"), "w", encoding="utf-8", newline="\n") as f:
            f.write(dump(read(data)))
        return 0
    path = os.path.join(folder, "ours.search")
    if not os.path.exists(path):
        print("FAILED: no index left by the program's test (WordIndexTest.LeavesAnIndexForPython failed or did not run)")
        return 1
    with open(path, "rb") as f:
        data = f.read()
    with open(os.path.join(folder, "ours.dump"), encoding="utf-8") as f:
        expected = f.read().replace("\r\n", "\n")
    got = dump(read(data))
    if got != expected:
        print("python reads:\n" + got + "\nthe program dumped:\n" + expected)
        return 1
    # Written back here, the file is the same bytes.
    if write(read(data)) != data:
        print("written back, the file differs")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
