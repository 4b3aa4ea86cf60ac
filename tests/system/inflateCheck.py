# Checks a serialised File value with Python's zlib: the stream that FileValuesTest wrote must
# inflate to the content it wrote beside it. Exits 77 (skipped) when the test has not run.
import os
import sys
import zlib

folder = sys.argv[1]
wire_path = os.path.join(folder, "fileValueWire.bin")
content_path = os.path.join(folder, "fileValueContent.bin")
if not (os.path.exists(wire_path) and os.path.exists(content_path)):
    print("no serialised File value to check (FileValuesTest.ALargeFileRoundTrips did not run)")
    sys.exit(77)
wire = open(wire_path, "rb").read()
content = open(content_path, "rb").read()
size = int.from_bytes(wire[0:4], "big")
compressed_size = int.from_bytes(wire[4:8], "big")
assert size == len(content), (size, len(content))
assert compressed_size == len(wire) - 8, (compressed_size, len(wire))
assert zlib.decompress(wire[8:]) == content, "the stream does not inflate to the content"
print("zlib inflates %d bytes to %d" % (compressed_size, size))
