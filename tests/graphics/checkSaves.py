# Checks the saves of SavedForTools with ImageMagick (outside Wine):
#  - PNG: colour type 6, 8 bits, not interlaced, and pixel-exact to the source it was saved from;
#  - JPEG: baseline, quality 100, and a PSNR to the source within 0.5 dB of ImageMagick's own
#    "-quality 100 -sampling-factor 2x2" file;
#  - BMP: ImageMagick counts no differing pixel against the source (compare -metric AE);
#  - the frame-buffer driver's scene of shapes: no pixel differs from ImageMagick's drawing.
# Exits 77 (skipped) when ImageMagick is missing; fails when the saves are (SavedForTools failed or
# did not run).
import os
import re
import shutil
import subprocess
import sys

folder = os.path.join(sys.argv[1], "references")
C = "/usr/bin/convert"
if not os.path.exists(C):
    print("ImageMagick is not installed")
    sys.exit(77)
if not os.path.exists(os.path.join(folder, "saved.png")):
    print("FAILED: no saves to check (SavedForTools failed or did not run)")
    sys.exit(1)
os.chdir(folder)
failures = []


def check(condition, text):
    print(("ok   " if condition else "FAIL ") + text)
    if not condition:
        failures.append(text)


def rgba(name):
    return subprocess.run([C, name, "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout


def metric(kind, a, b):
    # compare answers 1 when the pictures differ; the figure is on standard error, among the
    # warnings ImageMagick gives for BMP headers whose file size field is 0 (as ours are).
    done = subprocess.run(["/usr/bin/compare", "-metric", kind, a, b, "null:"], capture_output=True, text=True)
    figure = re.match(r"\s*(inf|[-+0-9.eE]+)", done.stderr)
    if not figure:
        raise ValueError("no figure from compare: " + done.stderr)
    return float(figure.group(1))


for saved, source in (("saved.png", "bmp24.bmp"), ("savedrgba.png", "rgba.png")):
    data = open(saved, "rb").read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR", saved + " is a PNG")
    check(data[24] == 8 and data[25] == 6 and data[28] == 0, saved + ": 8-bit RGBA, not interlaced")
    check(rgba(saved) == rgba(source), saved + " equals " + source + " pixel for pixel")

jpeg = open("saved.jpg", "rb").read()
check(b"\xff\xc0" in jpeg and b"\xff\xc2" not in jpeg, "saved.jpg is baseline")
quality = subprocess.run(["/usr/bin/identify", "-format", "%Q", "saved.jpg"], capture_output=True, text=True).stdout
check(quality.strip() == "100", "saved.jpg has quality 100 (" + quality.strip() + ")")
subprocess.run([C, "bmp24.bmp", "-quality", "100", "-sampling-factor", "2x2", "theirs.jpg"], check=True)
ours, theirs = metric("PSNR", "bmp24.bmp", "saved.jpg"), metric("PSNR", "bmp24.bmp", "theirs.jpg")
check(abs(ours - theirs) <= 0.5, "JPEG PSNR %.2f dB, ImageMagick's %.2f dB" % (ours, theirs))

for saved, source in (("saved24.bmp", "bmp24.bmp"), ("saved8.bmp", "bmp8.bmp"), ("saved8rle.bmp", "bmp8.bmp")):
    check(metric("AE", saved, source) == 0, saved + ": no pixel differs from " + source)

# The frame-buffer driver's scene against ImageMagick's drawing of the same shapes, unsmoothed.
subprocess.run([C, "-size", "64x48", "xc:black", "+antialias",
                "-fill", "#2060A0", "-stroke", "none", "-draw", "rectangle 4,4 30,20",
                "-fill", "none", "-stroke", "#FF0000", "-draw", "rectangle 2,2 40,30",
                "-stroke", "#00FF00", "-draw", "line 0,40 63,40",
                "-stroke", "#FFFF00", "-draw", "line 50,0 50,47",
                "-stroke", "none", "-fill", "#FFFFFF", "-draw", "point 60,45",
                "PNG32:scene-theirs.png"], check=True)
check(metric("AE", "scene888.png", "scene-theirs.png") == 0, "scene888.png equals ImageMagick's drawing")

sys.exit(1 if failures else 0)
