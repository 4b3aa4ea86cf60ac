#!/bin/sh
# Makes the reference images of the graphics tests with ImageMagick, and beside each one its
# pixels as ImageMagick decodes them (16-bit RGBA, high byte first, "<name>.rgba"). list.txt names each file with
# the comparison the tests make: "exact" (BMP, PNG) or "psnr" (JPEG). A few BMP forms that
# ImageMagick does not write (the other 1-bit palette order, top-down rows, an 8-bit file with a
# 16-entry palette) are made from its files by python3 and decoded by ImageMagick like the rest.
# One JPEG form ImageMagick does not write (one scan per component) is made by cjpeg. Exits 77
# (skipped) without ImageMagick or cjpeg.
set -eu
out=$1
C=/usr/bin/convert
[ -x "$C" ] && [ -x /usr/bin/python3 ] && [ -x /usr/bin/cjpeg ] || { echo "ImageMagick, python3 or cjpeg missing"; exit 77; }
rm -rf "$out"
mkdir -p "$out"
cd "$out"

# The colour source: ImageMagick's built-in 70 x 46 picture; a grey and an alpha ramp from it.
$C rose: -type truecolor src.png
$C rose: -colorspace gray -negate alpha.png

$C src.png -colorspace gray -threshold 50% -type bilevel BMP3:bmp1.bmp
$C src.png -colors 200 -type palette -compress none BMP3:bmp8.bmp
$C src.png -colors 200 -type palette -compress RLE BMP3:bmp8rle.bmp
$C src.png -type truecolor BMP3:bmp24.bmp
$C src.png -colors 200 -type palette -compress none BMP:bmp8v5.bmp
$C src.png -colors 200 -type palette -compress RLE BMP:bmp8v5rle.bmp
$C src.png -type truecolor BMP:bmp24v5.bmp
/usr/bin/python3 - <<'PY'
import struct
def parts(name):
    d = bytearray(open(name, 'rb').read())
    info = struct.unpack_from('<I', d, 14)[0]
    off = struct.unpack_from('<I', d, 10)[0]
    w, h, planes, bits = struct.unpack_from('<iiHH', d, 18)
    return d, info, off, w, h, bits
# 1 bit, white first: the palette swapped and every pixel bit inverted.
d, info, off, w, h, bits = parts('bmp1.bmp')
p = 14 + info
d[p:p + 4], d[p + 4:p + 8] = d[p + 4:p + 8], d[p:p + 4]
for i in range(off, len(d)):
    d[i] ^= 0xFF
open('bmp1white.bmp', 'wb').write(d)
# Top-down rows: the height negated and the rows reversed.
for src, dst in (('bmp8.bmp', 'bmp8top.bmp'), ('bmp24.bmp', 'bmp24top.bmp')):
    d, info, off, w, h, bits = parts(src)
    row = ((w * bits + 31) // 32) * 4
    rows = [d[off + r * row: off + (r + 1) * row] for r in range(h)]
    struct.pack_into('<i', d, 22, -h)
    d[off:off + h * row] = b''.join(reversed(rows))
    open(dst, 'wb').write(d)
# An 8-bit file with clrUsed 16: 16 palette entries and pixels of indices 0 to 15.
w, h = 13, 7
pal = b''.join(bytes((i * 16, 255 - i * 9, i * 5, 0)) for i in range(16))
row = (w + 3) // 4 * 4
pix = b''.join(bytes(((x + y * 3) % 16 for x in range(w))) + bytes(row - w) for y in range(h))
info = struct.pack('<IiiHHIIIIII', 40, w, h, 1, 8, 0, 0, 0, 0, 16, 0)
body = info + pal + pix
open('bmp8clr16.bmp', 'wb').write(b'BM' + struct.pack('<IHHI', 14 + len(body), 0, 0, 54 + 64) + body)
PY

for n in 1 2 4 8 16; do
  $C src.png -colorspace gray -depth $n -define png:color-type=0 -define png:bit-depth=$n png:grey$n.png
done
$C src.png -colorspace gray alpha.png -alpha off -compose copy_opacity -composite \
  -define png:color-type=4 -define png:bit-depth=8 png:greyalpha.png
$C src.png -depth 8 -define png:color-type=2 png:rgb8.png
$C src.png -depth 16 -define png:color-type=2 png:rgb16.png
$C src.png -colors 60 PNG8:palette.png
$C palette.png -transparent "$($C palette.png -format '%[pixel:p{0,0}]' info:)" PNG8:palettetrns.png
$C src.png alpha.png -alpha off -compose copy_opacity -composite -define png:color-type=6 png:rgba.png
$C src.png alpha.png -alpha off -compose copy_opacity -composite -depth 16 -define png:color-type=6 png:rgba16.png
$C src.png -depth 8 -define png:color-type=2 -interlace PNG png:rgb8interlaced.png
$C src.png -colorspace gray -depth 4 -define png:color-type=0 -define png:bit-depth=4 -interlace PNG png:grey4interlaced.png

$C src.png -colorspace gray -quality 92 jpg:grey.jpg
$C src.png -quality 92 jpg:rgb.jpg
$C src.png -quality 92 -interlace JPEG jpg:progressive.jpg
$C src.png -colorspace cmyk -quality 92 jpg:cmyk.jpg
# Sequential but not interleaved: one scan per component, as cjpeg writes from a scans file.
$C src.png ppm:src.ppm
printf '0;\n1;\n2;\n' > noninterleaved.scans
/usr/bin/cjpeg -quality 92 -scans noninterleaved.scans -outfile noninterleaved.jpg src.ppm

# HSV references from Python's colorsys: "rgb R G B h s v" (bytes in; hue in degrees, s and v in
# percent out) and "hsv h s v r g b" (the other way, channels 0 to 1).
/usr/bin/python3 - <<'PY'
import colorsys, random
rng = random.Random(20)
with open('hsv.txt', 'w') as out:
    levels = [0, 1, 17, 64, 127, 128, 200, 254, 255]
    cases = [(r, g, b) for r in levels for g in levels for b in levels]
    cases += [tuple(rng.randrange(256) for _ in range(3)) for _ in range(300)]
    for r, g, b in cases:
        h, s, v = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
        out.write('rgb %d %d %d %.9f %.9f %.9f\n' % (r, g, b, h * 360, s * 100, v * 100))
    for _ in range(300):
        h, s, v = rng.uniform(0, 360), rng.uniform(0, 100), rng.uniform(0, 100)
        r, g, b = colorsys.hsv_to_rgb(h / 360, s / 100, v / 100)
        out.write('hsv %.9f %.9f %.9f %.9f %.9f %.9f\n' % (h, s, v, r, g, b))
PY

# Scaling references: random 8-bit RGB pictures (raw "rgb:" files) scaled by ImageMagick; each
# line of scaling.txt is "kind source sw sh w h result". "sample" is nearest-pixel sampling at the
# end of each pixel's cell, "bilinear" a growth sampled at i*sw/w without a half-pixel offset,
# "half" the 2 x 2 box average at exactly half size.
/usr/bin/python3 - <<'PY'
import random
rng = random.Random(21)
with open('scaling.sh', 'w') as script, open('scaling.txt', 'w') as out:
    for n in range(8):
        sw, sh = rng.randint(1, 48), rng.randint(1, 40)
        name = 'scale%d.rgb' % n
        open(name, 'wb').write(bytes(rng.randrange(256) for _ in range(sw * sh * 3)))
        targets = [(rng.randint(sw, 3 * sw + 2), rng.randint(sh, 3 * sh + 2)),
                   (rng.randint(1, sw), rng.randint(1, sh))]
        for k, (w, h) in enumerate(targets):
            result = 'sample%d_%d.rgb' % (n, k)
            script.write('$C -size %dx%d -depth 8 rgb:%s -define sample:offset=100 -sample %dx%d! -depth 8 rgb:%s\n'
                         % (sw, sh, name, w, h, result))
            out.write('sample %s %d %d %d %d %s\n' % (name, sw, sh, w, h, result))
        w, h = sw + rng.randint(1, 2 * sw + 1), sh + rng.randint(1, 2 * sh + 1)
        result = 'bilinear%d.rgb' % n
        script.write("$C -size %dx%d xc: -depth 8 -size %dx%d rgb:%s -interpolate bilinear "
                     "-fx 'v.p{i*%d/%d,j*%d/%d}' -depth 8 rgb:%s\n" % (w, h, sw, sh, name, sw, w, sh, h, result))
        out.write('bilinear %s %d %d %d %d %s\n' % (name, sw, sh, w, h, result))
        hw, hh = 2 * rng.randint(1, 24), 2 * rng.randint(1, 20)
        even = 'even%d.rgb' % n
        open(even, 'wb').write(bytes(rng.randrange(256) for _ in range(hw * hh * 3)))
        result = 'half%d.rgb' % n
        script.write('$C -size %dx%d -depth 8 rgb:%s -filter Box -resize 50%% -depth 8 rgb:%s\n'
                     % (hw, hh, even, result))
        out.write('half %s %d %d %d %d %s\n' % (even, hw, hh, hw // 2, hh // 2, result))
PY
. ./scaling.sh

: > list.txt
for f in *.bmp *.png *.jpg; do
  case $f in src.png|alpha.png) continue ;; esac
  $C "$f" -depth 16 -endian MSB "rgba:$f.rgba"
  case $f in *.jpg) kind=psnr ;; *) kind=exact ;; esac
  echo "$f $kind" >> list.txt
done
echo ready > ready
echo "references made in $out"
