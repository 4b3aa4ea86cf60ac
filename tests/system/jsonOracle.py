# Python's json and jq as oracles of the JSON module (outside Wine).
#
#   jsonOracle.py write <folder>  writes python-kinds.json the way Python's json writes it: keys in
#                                 reverse order, every non-ASCII character escaped (surrogate pairs
#                                 beyond U+FFFF); JSONRoundTripTest reads it back.
#   jsonOracle.py check <folder>  reads json-kinds.json, which JSONRoundTripTest wrote, with Python's
#                                 json (strict: raw control characters in strings are refused) and
#                                 with jq, and compares both with the values the test wrote.
#                                 Fails when the test wrote nothing (it failed or did not run).
import json
import os
import subprocess
import sys

# The same text as kTricky in jsonRoundTripTest.cpp.
TRICKY = ('quote " backslash \\ slash / newline \n tab \t cr \r ctrl \x01\x1f del \x7f '
          'latin \u00e9 euro \u20ac smile \U0001F600')

ANN = {"Name": "Ann", "Count": 3}
EXPECTED = {
    "Text": TRICKY,
    "Integer": -123456,
    "UnsignedInt": 3000000000,
    "Big": -9007199254740993,
    "Huge": 18446744073709551615,
    "Real": 0.1,
    "Single": 0.1,
    "Flag": True,
    "Maybe": False,
    "Colour": "blue",
    "ShortInt": -300,
    "Octet": 200,
    "Point": {"X": 3, "Y": -4},
    "Person": ANN,
    "Numbers": [1, -2, 3],
    "Words": [TRICKY, "", None],
    "Points": [{"X": 1, "Y": 2}],
    "People": [ANN],
    "Flags": 2,
    "Length": 2.5,
    "Level": 42,
    "Corner": {"X": 7, "Y": 8},
}


def as_doubles(value):
    """The value as jq 1.6 holds it: every number a double."""
    if isinstance(value, bool) or value is None or isinstance(value, str):
        return value
    if isinstance(value, (int, float)):
        return float(value)
    if isinstance(value, list):
        return [as_doubles(v) for v in value]
    return {k: as_doubles(v) for k, v in value.items()}


def write(folder):
    reordered = dict(reversed(list(EXPECTED.items())))
    with open(os.path.join(folder, "python-kinds.json"), "w", encoding="ascii") as f:
        json.dump(reordered, f, ensure_ascii=True)


def check(folder):
    path = os.path.join(folder, "json-kinds.json")
    if not os.path.exists(path):
        print("FAILED: no JSON to check (JSONRoundTripTest failed or did not run)")
        return 1
    with open(path, "rb") as f:
        data = f.read()
    read = json.loads(data.decode("utf-8"))
    if read != EXPECTED:
        print("Python's json reads other values:\n%r\nexpected:\n%r" % (read, EXPECTED))
        return 1
    if list(read.keys()) != list(EXPECTED.keys()):
        print("keys in another order: %r" % list(read.keys()))
        return 1
    jq = subprocess.run(["jq", "-c", "."], input=data, capture_output=True, check=False)
    if jq.returncode != 0:
        print("jq refuses the file: %s" % jq.stderr.decode("utf-8", "replace"))
        return 1
    by_jq = as_doubles(json.loads(jq.stdout.decode("utf-8")))
    if by_jq != as_doubles(EXPECTED):
        print("jq reads other values:\n%r" % by_jq)
        return 1
    print("Python's json and jq read the %d values written" % len(EXPECTED))
    return 0


if __name__ == "__main__":
    mode, folder = sys.argv[1], sys.argv[2]
    sys.exit(write(folder) if mode == "write" else check(folder))
