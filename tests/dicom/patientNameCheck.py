#!/usr/bin/python3
"""Reads one DICOM file with pydicom, an oracle independent of dcmtk and of our codec, and checks
its Patient's Name: the bytes stored, the Specific Character Set declared, the text decoded.

    patientNameCheck.py FILE NAME SET

NAME is the text the name was made from (UTF-8 on the command line); SET the expected
(0008,0005), "" for none. Exits 1 with a line saying what differs.
"""
import sys

import pydicom

ENCODINGS = {"": "ascii", "ISO_IR 100": "latin_1", "ISO_IR 192": "utf_8"}


def main():
    path, name, charset = sys.argv[1], sys.argv[2], sys.argv[3]
    ds = pydicom.dcmread(path, force=True)
    raw = ds.get_item(0x00100010).value  # the stored bytes, before any decoding
    expected = name.encode(ENCODINGS[charset])
    if len(expected) % 2:
        expected += b" "
    problems = []
    if raw != expected:
        problems.append(f"stored {raw!r}, expected {expected!r}")
    declared = ds.get("SpecificCharacterSet", "")
    if declared != charset:
        problems.append(f"(0008,0005) is {declared!r}, expected {charset!r}")
    decoded = str(ds.PatientName)
    if decoded != name:
        problems.append(f"pydicom decodes {decoded!r}, expected {name!r}")
    if problems:
        print(f"{path}: " + "; ".join(problems))
        return 1
    print(f"{path}: {name} as {charset or 'ASCII'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
