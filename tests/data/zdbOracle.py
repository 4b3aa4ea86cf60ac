#!/usr/bin/env python3
"""The ZDB database layout in Python, independent of the C++ engine, over the archive module of
scripts/zar.py.

  zdbOracle.py make FOLDER     lays out python.zdb in FOLDER (at build time) for the engine to open
  zdbOracle.py check FOLDER    checks oracle.zdb, which ZDBOracle.LeavesADatabaseForPython left in
                               FOLDER; fails when it is missing (the test failed or did not run)

Layout: "-/tables" is a table with the field Name; every table is a folder of record files named
by row number, a "rowsCount" file (allocated, deleted: big-endian) and a "fields" folder whose
records hold a field's name, type name and length. A record: a big-endian slot count c, c
little-endian slots (each value's position in the file, 0 for none), then the values.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import zar  # noqa: E402


def record(values):
    """A record of serialised values (None: no value)."""
    slots, body, at = [], b"", 4 + 4 * len(values)
    for value in values:
        if value is None:
            slots.append(0)
            continue
        slots.append(at + len(body))
        body += value
    return struct.pack(">I", len(values)) + struct.pack("<%dI" % len(values), *slots) + body


def text(s):
    return s.encode() + b"\0"


def integer(n):
    return struct.pack(">i", n)


def counts(allocated, deleted):
    return struct.pack(">ii", allocated, deleted)


def field(name, type_name, length=0):
    return record([text(name), text(type_name), integer(length)])


def tree(node):
    """The stored index: pre-order, 1 and the row number per node, 0 for an empty subtree."""
    if node is None:
        return struct.pack(">I", 0)
    key, left, right = node
    return struct.pack(">II", 1, key) + tree(left) + tree(right)


def folder(files):
    node = zar.Node()
    for name, content in files.items():
        node.children[name.encode()] = folder(content) if isinstance(content, dict) else zar.Node(content)
    return node


def make(out):
    root = folder({
        "-": {"tables": {"1": record([text("People")]), "2": record([text("Empty")]), "rowsCount": counts(2, 0)}},
        "People": {
            "fields": {"1": field("Name", "String"), "2": field("Age", "int"), "rowsCount": counts(2, 0)},
            "1": record([text("Ada"), integer(36)]),
            "3": record([None, integer(7)]),
            "4": record([text("Cy")]),
            "rowsCount": counts(4, 1),
            "index_Name+": tree((4, (1, None, None), (3, None, None))),
        },
        "Empty": {"fields": {"rowsCount": counts(0, 0)}},
    })
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "python.zdb"), "wb") as f:
        f.write(zar.pack(root))


def expect(what, got, wanted):
    if got != wanted:
        raise zar.ArchiveError("%s: %s, expected %s" % (what, got.hex(" ") if isinstance(got, bytes) else got,
                                                         wanted.hex(" ") if isinstance(wanted, bytes) else wanted))


def check(folder_path):
    path = os.path.join(folder_path, "oracle.zdb")
    if not os.path.exists(path):
        print("FAILED: no database to check in %s (ZDBOracle.LeavesADatabaseForPython failed or did not run)"
              % folder_path)
        return 1
    with open(path, "rb") as f:
        data = f.read()
    archive = zar.check_closed(data)
    files = {p.decode(): archive.content(e) for p, e in archive.entries() if e.type == zar.ENTRY_FILE}
    folders = {p.decode() for p, e in archive.entries() if e.type == zar.ENTRY_FOLDER}
    expect("folders", sorted(folders), ["-", "-/tables", "One", "One/fields", "People", "People/fields"])
    expect("tables list", files["-/tables/1"], record([text("People")]))
    expect("tables list", files["-/tables/2"], record([text("One")]))
    expect("tables count", files["-/tables/rowsCount"], counts(2, 0))
    expect("field 1", files["People/fields/1"][:4], b"\0\0\0\3")
    expect("field 1", files["People/fields/1"], field("Name", "String"))
    expect("field 2", files["People/fields/2"], field("Date", "int"))
    expect("fields count", files["People/fields/rowsCount"], counts(2, 0))
    expect("one add", files["One/rowsCount"], counts(1, 0))
    expect("empty row", files["One/1"], b"")
    # Row 1's name was set longer and then shorter; row 2 was deleted and reused.
    expect("row 1", files["People/1"], record([text("Al"), integer(5)]))
    expect("row 2", files["People/2"], record([text("Bo"), integer(1)]))
    expect("row 3", files["People/3"], record([text("Al"), integer(9)]))
    expect("rows count", files["People/rowsCount"], counts(3, 0))
    # Name ascending, Date descending: 3 (Al, 9), 1 (Al, 5), 2 (Bo); built by adding 1, 2, 3.
    expect("index", files["People/index_Name+Date-"], tree((1, (3, None, None), (2, None, None))))
    print("oracle.zdb: layout, records and index as the format says")
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "make":
        make(argv[2])
        return 0
    if len(argv) == 3 and argv[1] == "check":
        try:
            return check(argv[2])
        except (zar.ArchiveError, KeyError) as e:
            print("FAILED: %s" % e)
            return 1
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
