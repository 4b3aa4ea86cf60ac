#!/usr/bin/env python3
"""The picture control against ImageMagick's files:

  pictureFiles.py EMULATOR PROGRAM

makes source.png (ImageMagick's built-in rose at 160 x 120) in pictureFiles beside PROGRAM, runs
PROGRAM's PictureFiles tests under EMULATOR, which save what the picture shows there, and holds
each saved picture against ImageMagick:
  ownSize        equal to the source (AE 0): blitted unscaled
  box80x60       within 1 per channel of `-filter Box -resize 80x60!` of the source
  sampled100x70  equal to `-define sample:offset=100 -sample 100x70!` of box80x60
  crop_SX_SY     equal to `-crop WxH+SX+SY` of the source, W x H the saved picture's size
Exits 77 (skipped) without ImageMagick; fails when ImageMagick is there but fails.
"""
import glob
import os
import re
import shutil
import subprocess
import sys


def run(*args):
    return subprocess.run(list(args), capture_output=True, text=True, errors="replace")


def rgb(path):
    """(width, height, bytes) of the picture as 8-bit RGB."""
    size = run("identify", "-format", "%w %h", path).stdout.split()
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True).stdout
    return int(size[0]), int(size[1]), data


def equal(a, b):
    """'' when ImageMagick finds no pixel differing, else what it says."""
    out = run("compare", "-metric", "AE", a, b, "null:")
    metric = out.stderr.strip().split(" ")[0]
    return "" if metric == "0" else (metric or out.stderr.strip()) + " pixels differ"


def near(a, b, tolerance):
    wa, ha, da = rgb(a)
    wb, hb, db = rgb(b)
    if (wa, ha) != (wb, hb) or len(da) != len(db) or not da:
        return "sizes differ: %dx%d, %dx%d" % (wa, ha, wb, hb)
    worst = max(abs(x - y) for x, y in zip(da, db))
    return "" if worst <= tolerance else "a channel differs by %d" % worst


def main(emulator, program):
    for tool in ("convert", "compare", "identify"):
        if not shutil.which(tool):
            print("%s is not installed" % tool)
            return 77
    folder = os.path.join(os.path.dirname(os.path.abspath(program)), "pictureFiles")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    source = os.path.join(folder, "source.png")
    made = run("convert", "rose:", "-resize", "160x120!", "-type", "truecolor", source)
    if made.returncode:
        print("FAILED: convert could not make the source: " + made.stderr)
        return 1
    environment = dict(os.environ, SHEETRELAY_PICTURE_FOLDER="Z:" + folder.replace("/", "\\"))
    tests = subprocess.run([emulator, program, "--gtest_filter=PictureFiles.*"], capture_output=True, text=True,
                           errors="replace", timeout=300, env=environment)
    if tests.returncode != 0 or "[  SKIPPED ]" in tests.stdout:
        print(tests.stdout[-4000:])
        print("the pictures were not saved")
        return 1

    def at(name):
        return os.path.join(folder, name + ".png")

    checks = []
    checks.append(("ownSize", equal(at("ownSize"), source)))
    run("convert", source, "-filter", "Box", "-resize", "80x60!", at("expectedBox80x60"))
    checks.append(("box80x60", near(at("box80x60"), at("expectedBox80x60"), 1)))
    run("convert", at("box80x60"), "-define", "sample:offset=100", "-sample", "100x70!", at("expectedSampled100x70"))
    checks.append(("sampled100x70", equal(at("sampled100x70"), at("expectedSampled100x70"))))
    crops = sorted(glob.glob(os.path.join(folder, "crop_*_*.png")))
    if len(crops) != 3:
        checks.append(("crops", "%d saved, 3 wanted" % len(crops)))
    for crop in crops:
        sx, sy = re.match(r"crop_(\d+)_(\d+)\.png", os.path.basename(crop)).groups()
        w, h, _ = rgb(crop)
        expected = crop.replace("crop_", "expectedCrop_")
        run("convert", source, "-crop", "%dx%d+%s+%s" % (w, h, sx, sy), "+repage", expected)
        checks.append((os.path.basename(crop), equal(crop, expected)))
    failed = 0
    for name, problem in checks:
        if problem:
            print("%s: %s" % (name, problem))
            failed = 1
    return failed


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
