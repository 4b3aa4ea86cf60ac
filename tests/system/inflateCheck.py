# Checks a serialised File value with Python's zlib: the stream that FileValuesTest wrote must
# inflate to the content it wrote beside it. Fails when the test wrote nothing: it failed or did
# not run (run the two together).
import os
import sys
import zlib

folder = sys.argv[1]
wire_path = os.path.join(folder, "fileValueWire.bin")
content_path = os.path.join(folder, "fileValueContent.bin")
if not (os.path.exists(wire_path) and os.path.exists(content_path)):
    print("FAILED: no serialised File value to check (FileValuesTest.ALargeFileRoundTrips failed or did not run)")
    sys.exit(1)
wire = open(wire_path, "rb").read()
content = open(content_path, "rb").read()
size = int.from_bytes(wire[0:4], "big")
compressed_size = int.from_bytes(wire[4:8], "big")
assert size == len(content), (size, len(content))
assert compressed_size == len(wire) - 8, (compressed_size, len(wire))
assert zlib.decompress(wire[8:]) == content, "the stream does not inflate to the content"
print("zlib inflates %d bytes to %d" % (compressed_size, size))
