#!/usr/bin/env python3
"""The "Windows" skin's pictures drawn in Python from the skin's numbers, independent of the C++
drawing: frames (bevels, outlines, the caption's gradient), buttons, check boxes, see-through
windows, the caret, menu bars and pop-up menus and the group box, on the frame-buffer rules (lines with their 16-bit pattern, areas, clears
that overwrite alpha, premultiplied backgrounds) and, for the test display's see-through child,
the blending display's rule.

  goldens.py make FOLDER               writes each scene's expected picture as FOLDER/NAME.png
  goldens.py test EMULATOR PROGRAM [SUITE]
                                       runs PROGRAM's tests of SUITE (WindowsSkinGoldens, or
                                       DataWidgetGoldens: the data widgets' Group) under EMULATOR,
                                       which leave their pictures in SUITEChecked beside PROGRAM,
                                       makes the expected ones in SUITEExpected there, and checks
                                       them
  goldens.py filedialog W H FILE       writes the file dialog's band around its list (W x H client)
  goldens.py sheets EMULATOR PROGRAM   test of the suite ReportPreviewGoldens: the report
                                       preview's sheets of paper
  goldens.py check EXPECTED GRABBED    compares each expected picture with the one of the same
                                       name that WindowsSkinGoldens grabbed, with ImageMagick's
                                       `compare -metric AE`; a difference leaves NAME.diff.png
                                       beside the grabbed one; fails without `compare`, which
                                       ./test installs

Pixels are 0xAARRGGBB; the scenes' sizes and colours are those of
tests/gui/windowsSkinGoldenTest.cpp.
"""
import array
import importlib.util
import datetime
import os
import shutil
import struct
import subprocess
import sys
import zlib

STAGE = 0xFF6A7B8C
CLIENT = 0xFFD8E4F0


def control_pictures():
    """scripts/control-pictures.py, which draws the option boxes and arrows the runtime loads."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "control-pictures.py")
    spec = importlib.util.spec_from_file_location("control_pictures", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def f32(x):
    """x rounded to a 32-bit float."""
    return struct.unpack("f", struct.pack("f", x))[0]


def opaque(c):
    return 0xFF000000 | (c & 0xFFFFFF)


def premultiplied(c):
    a = c >> 24
    r, g, b = (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF
    return (a << 24) | (r * a // 255) << 16 | (g * a // 255) << 8 | (b * a // 255)


def over(c, old):
    """c drawn over old by a display that blends: each channel c * a / 255 + old * (255 - a) / 255
    in integers, capped at 255, and the alphas combined the same way."""
    a = c >> 24

    def mix(shift):
        return min(255, ((c >> shift) & 0xFF) * a // 255 + ((old >> shift) & 0xFF) * (255 - a) // 255)

    alpha = min(255, a + (old >> 24) * (255 - a) // 255)
    return (alpha << 24) | mix(16) << 16 | mix(8) << 8 | mix(0)


class Canvas:
    """A picture of w x h pixels whose origin lies at (ox, oy) of the surface drawn on, clipped to
    the surface's box (surface coordinates, inclusive)."""

    def __init__(self, w, h, fill):
        self.w, self.h = w, h
        self.pixels = [fill] * (w * h)
        self.origin = (0, 0)
        self.box = (0, 0, w - 1, h - 1)

    def surface(self, x, y, w, h):
        """Draws from now on into the block at (x, y) of w x h, with its own coordinates."""
        self.origin = (x, y)
        self.box = (0, 0, w - 1, h - 1)

    def put(self, x, y, c):
        left, top, right, bottom = self.box
        if left <= x <= right and top <= y <= bottom:
            px, py = x + self.origin[0], y + self.origin[1]
            if 0 <= px < self.w and 0 <= py < self.h:
                self.pixels[py * self.w + px] = c

    def area(self, x1, y1, x2, y2, c):
        """Filled with an opaque colour, or overwritten as a clear does."""
        if x2 < x1:
            x1, x2 = x2, x1
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                self.put(x, y, c)

    def blend(self, x1, y1, x2, y2, c):
        """Filled with a translucent colour over what is there, as a blending display does."""
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                self.put(x, y, over(c, self.pixels[(y + self.origin[1]) * self.w + x + self.origin[0]]))

    def line(self, x1, y1, x2, y2, c, pattern=0):
        """A line with its 16-bit pattern (0: solid): a pixel where bit 15 is set, the pattern
        rotated after each pixel; runs are drawn left to right and top to bottom."""
        p = pattern or 0xFFFF
        left, top, right, bottom = self.box

        def rotate(p, leftwards):
            return ((p << 1) | (p >> 15)) & 0xFFFF if leftwards else ((p >> 1) | (p << 15)) & 0xFFFF

        if y1 == y2 or x1 == x2:
            horizontal = y1 == y2
            a, b = (x1, x2) if horizontal else (y1, y2)
            reversed_ = a > b
            if reversed_:
                a, b = b, a
            lo, hi = (left, right) if horizontal else (top, bottom)
            other, olo, ohi = (y1, top, bottom) if horizontal else (x1, left, right)
            if not olo <= other <= ohi or a > hi or b < lo:
                return
            for v in range(max(a, lo), min(b, hi) + 1):
                if p & 0x8000:
                    self.put(v, other, c) if horizontal else self.put(other, v, c)
                p = rotate(p, reversed_)
            return
        # Diagonal lines of the scenes lie inside the box: the walk alone.
        dx, dy = abs(x2 - x1), abs(y2 - y1)
        sx, sy = (1 if x2 > x1 else -1), (1 if y2 > y1 else -1)
        x, y, error = x1, y1, 0
        if dx > dy:
            for _ in range(dx + 1):
                if p & 0x8000:
                    self.put(x, y, c)
                p = rotate(p, True)
                x += sx
                error += dy
                if error >= dx:
                    y += sy
                    error -= dx
        else:
            for _ in range(dy + 1):
                if p & 0x8000:
                    self.put(x, y, c)
                p = rotate(p, True)
                y += sy
                error += dx
                if error >= dy:
                    x += sx
                    error -= dy

    def rectangle(self, x1, y1, x2, y2, c, pattern=0):
        self.line(x1, y1, x2, y1, c, pattern)
        self.line(x2, y1, x2, y2, c, pattern)
        self.line(x2, y2, x1, y2, c, pattern)
        self.line(x1, y2, x1, y1, c, pattern)

    def picture(self, x, y, rows):
        """rows of (r, g, b, a) blitted at (x, y); the pictures here hold only opaque pixels and
        fully transparent ones, which leave what is below."""
        for j, row in enumerate(rows):
            for i, (r, g, b, a) in enumerate(row):
                if a:
                    self.put(x + i, y + j, opaque(r << 16 | g << 8 | b))

    def stretched(self, x, y, w, h, rows):
        """rows stretched to w x h at (x, y), nearest pixel by integer accumulators: each source
        row adds h to the row count and each column w to the column count; every whole source
        height (width) taken off produces one destination row (pixel)."""
        sh, sw = len(rows), len(rows[0])
        row_count, dy = 0, y
        for row in rows:
            row_count += h
            while row_count >= sh:
                row_count -= sh
                column_count, dx = 0, x
                for pixel in row:
                    column_count += w
                    while column_count >= sw:
                        column_count -= sw
                        self.picture(dx, dy, [[pixel]])
                        dx += 1
                dy += 1

    def bevel(self, inner, x, y, w, h):
        r, b = x + w - 1, y + h - 1
        pairs = [(0x808080, 0xE5EAF5), (0x404040, 0xFFFFFF), (0xE5EAF5, 0x808080), (0xFFFFFF, 0x404040)]
        colours = [opaque(i if inner else o) for i, o in pairs]
        self.line(x, y, r - 1, y, colours[0])
        self.line(x, y + 1, x, b - 1, colours[0])
        self.line(x + 1, y + 1, r - 2, y + 1, colours[1])
        self.line(x + 1, y + 2, x + 1, b - 2, colours[1])
        self.line(x + 1, b - 1, r - 1, b - 1, colours[2])
        self.line(r - 1, y + 1, r - 1, b - 2, colours[2])
        self.line(x, b, r, b, colours[3])
        self.line(r, y, r, b - 1, colours[3])

    def gradient(self, keys, smoothness, x1, y1, x2, y2, across=False):
        """A vertical gradient through (colour, position) keys, in 32-bit floats: bands of equal
        colour along y; `across` turns it on its side (bands along x)."""
        lo, hi = (self.box[0], self.box[2]) if across else (self.box[1], self.box[3])
        if x2 < self.box[0] or self.box[2] < x1 or y2 < self.box[1] or self.box[3] < y1:
            return
        start, end = (x1, x2) if across else (y1, y2)
        keys = [(c, f32(pos)) for c, pos in keys]
        step = f32(1.0 / (end - start))
        first, last = max(start, lo), min(end, hi)
        t = 0.0 if start >= lo else f32(step * (lo - start))
        previous = current = 0
        for v in range(first, last + 1):
            while t > keys[current][1] and current < len(keys) - 1:
                previous, current = current, current + 1
            (pc, pp), (cc, cp) = keys[previous], keys[current]
            if pp != cp:
                f = ease(f32(f32(t - pp) / f32(cp - pp)), smoothness, smoothness)
                colour = 0xFF000000
                for shift in (16, 8, 0):
                    a, b = (pc >> shift) & 0xFF, (cc >> shift) & 0xFF
                    c = int(f32(a + f32(f * (b - a))))
                    colour |= min(max(c, 0), 255) << shift
            else:
                colour = pc
            if across:
                self.area(v, y1, v, y2, colour)
            else:
                self.area(x1, v, x2, v, colour)
            t = f32(t + step)

    def png(self, path):
        # Each 0xAARRGGBB pixel as the bytes R, G, B, A: the value turned to 0xRRGGBBAA and
        # written big-endian.
        rgba = array.array("I", [((p & 0xFFFFFF) << 8) | (p >> 24) for p in self.pixels])
        if sys.byteorder == "little":
            rgba.byteswap()
        data = rgba.tobytes()
        stride = 4 * self.w
        rows = b"".join(b"\0" + data[y * stride:(y + 1) * stride] for y in range(self.h))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(rows)))
            out.write(chunk(b"IEND", b""))


def ease(t, a, b):
    if f32(a + b) == 0:
        return t
    s = f32(a + b)
    if s > 1:
        a, b = f32(a / s), f32(b / s)
    k = f32(1.0 / f32(f32(2 - a) - b))
    if t < a:
        return f32(f32(f32(t * t) * k) / a)
    if t < f32(1 - b):
        return f32(k * f32(f32(2 * t) - a))
    u = f32(1 - t)
    return f32(1 - f32(f32(f32(u * u) * k) / b))


# Border bits.
CONTOUR, FIXED, SIZABLE, DEEP, BEVEL = 1, 2, 4, 8, 16
NONE_STYLE, CONTOUR_STYLE, SIZABLE_STYLE, DEEP_STYLE, BEVEL_STYLE = 0, 1, 7, 8, 16


def client_place(border, state):
    """Client start and decoration size of an unmerged window without bars."""
    minimized, normal = state == "minimized", state == "normal"
    x = y = dw = dh = 0
    if border & (DEEP | BEVEL) and not minimized:
        x, y, dw, dh = x + 2, y + 2, dw + 4, dh + 4
    if border & SIZABLE and normal:
        x, y, dw, dh = x + 4, y + 4, dw + 8, dh + 8
    if border & FIXED:
        y, dh = y + 20, dh + 20
        if not border & SIZABLE or minimized:
            x, y, dw, dh = x + 3, y + 3, dw + 6, dh + 6
    if border & CONTOUR and not border & FIXED:
        x, y, dw, dh = x + 1, y + 1, dw + 2, dh + 2
    return x, y, dw, dh


def frame(canvas, border, state, active, W, H):
    """A framed window of W x H at the canvas's origin: its client area cleared, then the frame."""
    minimized, normal = state == "minimized", state == "normal"
    x, y, dw, dh = client_place(border, state)
    cw, ch = max(W - dw, 0), max(H - dh, 0)
    if cw and ch:
        canvas.area(x, y, x + cw - 1, y + ch - 1, CLIENT)
    if minimized:
        d = 3
    elif border & SIZABLE:
        d = 4 if normal else 0
    elif border & FIXED:
        d = 3
    else:
        d = border & CONTOUR
    e = 4 if border & SIZABLE and not minimized else d
    if border & (DEEP | BEVEL):
        x0 = y0 = y1 = 0
        if border & CONTOUR:
            x0 = d
            y0 = d + 20 if border & FIXED else d
            y1 = e if border & SIZABLE and normal else d
        canvas.bevel(bool(border & DEEP) and not border & BEVEL, x0, y0, W - 2 * x0, H - y1 - y0)
    if border & FIXED:
        if state != "maximized" or not border & SIZABLE:
            canvas.bevel(False, 0, 0, W, H)
            canvas.rectangle(2, 2, W - 3, H - 3, opaque(0xE5EAF5))
            if border & SIZABLE and normal:
                canvas.rectangle(3, 3, W - 4, H - 4, opaque(0xE5EAF5))
        keys = ([(opaque(0xD3DAED), 0), (opaque(0xFFFFFF), 0.6), (opaque(0x9E9EA0), 1)] if active else
                [(opaque(0xE5EAF5), 0), (opaque(0xDCDCDC), 0.6), (opaque(0x787878), 1)])
        canvas.gradient(keys, 1.0, d, d, W - d - 1, d + 18)
        if not minimized:
            canvas.line(d, d + 19, W - d - 1, d + 19, opaque(0xE5EAF5))
    if border & CONTOUR and not border & FIXED:
        canvas.rectangle(0, 0, W - 1, H - 1, opaque(0x000000))


def button_frame(canvas, W, H, sunken, bevel, f):
    """The sunken or raised frame, f pixels in for the default button; a raised bevel has a
    black outer edge on the lower right."""
    grey, white, black = opaque(0x555555), opaque(0xFFFFFF), opaque(0)
    if sunken:
        canvas.line(f, 0, W - 2 - f, 0, grey)
        canvas.line(0, f + 1, 0, H - 2 - f, grey)
        canvas.line(f, H - f - 1, W - f - 1, H - f - 1, white)
        canvas.line(W - f - 1, f, W - f - 1, H - f - 2, white)
        return
    canvas.line(f, f, W - 2 - f, f, white)
    canvas.line(f, f + 1, f, H - 2 - f, white)
    canvas.line(f + 1, H - 2 - f, W - 2 - f, H - 2 - f, grey)
    canvas.line(W - 2 - f, f + 1, W - 2 - f, H - 3 - f, grey)
    if bevel:
        canvas.line(f, H - f - 1, W - f - 1, H - f - 1, black)
        canvas.line(W - f - 1, f, W - f - 1, H - f - 2, black)


def button(canvas, W, H, state, active, default, picture=None, shaded=True):
    """A bevel push button without text; picture(canvas) draws its picture between the face and
    the frame; a stretched picture leaves the face unshaded."""
    canvas.area(0, 0, W - 1, H - 1, opaque(0xE5EAF5))
    p = 1 if state == "down" else 0
    f = 1 if default else 0
    if shaded:
        canvas.gradient([(opaque(0xC0C0C0), 0), (opaque(0xFFFFFF), 1)], 1.0, 0, 0, W - 1, H - 1)
    if picture:
        picture(canvas)
    button_frame(canvas, W, H, state == "down", True, f)
    black = opaque(0)
    if f:
        canvas.rectangle(0, 0, W - 1, H - 1, black)
    if active:
        focus(canvas, p + 3, p + 3, p + W - 5, p + H - 5)


def focus(canvas, left, top, right, bottom):
    right += (right - left) % 2
    bottom += (bottom - top) % 2
    canvas.rectangle(left, top, right, bottom, opaque(0), 0x5555)


def check_box(canvas, W, H, pressed, disabled, checked, active):
    """A check box without text or picture, over what lies below it."""
    z = (H - 16) // 2
    fill = 0xDCDCDC if disabled else 0xE5EAF5 if pressed else 0x0000AA if active else 0xFFFFFF
    canvas.area(2, z + 2, 13, z + 13, opaque(fill))
    for colour, x1, y1, x2, y2 in [
            (0x555555, 0, z, 14, z), (0x555555, 0, z + 1, 0, z + 14),
            (0x404040, 1, z + 1, 13, z + 1), (0x404040, 1, z + 2, 1, z + 13),
            (0xD4D0C8, 1, z + 14, 14, z + 14), (0xD4D0C8, 14, z + 1, 14, z + 13),
            (0xFFFFFF, 0, z + 15, 15, z + 15), (0xFFFFFF, 15, z, 15, z + 14)]:
        canvas.line(x1, y1, x2, y2, opaque(colour))
    if checked:
        mark = opaque(0xFFFFFF if active else 0x555555 if disabled else 0)
        for x1, y1, x2, y2 in [(4, z + 8, 7, z + 11), (4, z + 9, 7, z + 12), (7, z + 11, 11, z + 3),
                               (7, z + 12, 11, z + 4)]:
            canvas.line(x1, y1, x2, y2, mark)
    if active:
        p = 1 if pressed else 0
        focus(canvas, p, p, p + W - 4, p + H - 4)


def scenes():
    """Name -> picture."""
    out = {}

    def framed(name, border, state, active, W, H):
        c = Canvas(W, H, STAGE)
        frame(c, border, state, active, W, H)
        out[name] = c

    framed("frameActive", SIZABLE_STYLE, "normal", True, 120, 80)
    framed("frameInactive", SIZABLE_STYLE, "normal", False, 120, 80)
    framed("minimized", SIZABLE_STYLE, "minimized", True, 160, 26)
    framed("maximized", SIZABLE_STYLE, "maximized", False, 200, 100)
    framed("contour", CONTOUR_STYLE, "normal", False, 60, 40)
    framed("deep", DEEP_STYLE, "normal", False, 60, 40)
    framed("bevel", BEVEL_STYLE, "normal", False, 60, 40)

    corner = Canvas(16, 16, STAGE)
    corner.area(0, 0, 15, 15, opaque(0xE5EAF5))
    out["scrollBarCorner"] = corner

    for name, state, active, default in [("buttonRaised", "up", False, False), ("buttonPressed", "down", True, False),
                                         ("buttonDefault", "up", False, True), ("buttonFocus", "up", True, False)]:
        c = Canvas(60, 25, STAGE)
        button(c, 60, 25, state, active, default)
        out[name] = c

    c = Canvas(60, 25, STAGE)
    button(c, 60, 25, "up", False, False)
    out["buttonHover"] = c

    # bevelOver: the plain face; over, the raised frame without its black edge; held, sunken.
    for name, frame_ in [("bevelOverUp", None), ("bevelOverOver", "raised"), ("bevelOverDown", "sunken")]:
        c = Canvas(60, 25, STAGE)
        c.area(0, 0, 59, 24, opaque(0xE5EAF5))
        if frame_:
            button_frame(c, 60, 25, frame_ == "sunken", False, 0)
        out[name] = c

    # Radio buttons of 20 x 20: the 13 x 13 option box at (0, (20 - 13) / 2); the focus outline
    # from (off, off) to (off + 16, off + 16), off being 1 while held down.
    pictures = control_pictures()
    wells = {"up": 0xFFFFFF, "down": 0xE5EAF5, "disabled": 0xDCDCDC}
    for name, well, checked, focused, off in [("radioUp", "up", False, False, 0), ("radioHeld", "down", False, True, 1),
                                              ("radioChecked", "up", True, True, 0),
                                              ("radioDisabled", "disabled", False, False, 0)]:
        c = Canvas(20, 20, STAGE)
        c.picture(0, 3, pictures.option_box(wells[well], checked, well == "disabled"))
        if focused:
            focus(c, off, off, off + 16, off + 16)
        out[name] = c

    # The 7 x 7 right arrow on a 60 x 25 push button: left x 2, right x 60 - 7 - 2, top y 2,
    # bottom y 25 - 7 - 2, centred otherwise; scaled, stretched to (1, 1) at 57 x 22.
    arrow = pictures.arrow_pictures()["arrowRight"]
    for name, x, y in [("bitmapLeft", 2, 9), ("bitmapRight", 51, 9), ("bitmapTop", 26, 2), ("bitmapBottom", 26, 16),
                       ("bitmapCenter", 26, 9)]:
        c = Canvas(60, 25, STAGE)
        button(c, 60, 25, "up", False, False, lambda canvas, x=x, y=y: canvas.picture(x, y, arrow))
        out[name] = c
    c = Canvas(60, 25, STAGE)
    button(c, 60, 25, "up", False, False, lambda canvas: canvas.stretched(1, 1, 57, 22, arrow), shaded=False)
    out["bitmapScaled"] = c

    for name, pressed, disabled, checked, active in [("checkPlain", False, False, False, False),
                                                     ("checkPressed", True, False, False, False),
                                                     ("checkDisabled", False, True, True, False),
                                                     ("checkChecked", False, False, True, False),
                                                     ("checkActive", False, False, True, True)]:
        c = Canvas(20, 20, STAGE)
        check_box(c, 20, 20, pressed, disabled, checked, active)
        out[name] = c

    # A see-through child without blending is cleared with its colour premultiplied.
    c = Canvas(60, 40, STAGE)
    c.area(10, 8, 39, 27, premultiplied(0x80FF4000))
    out["translucentChildLFB"] = c

    # The same child on the test display, which blends it over the stage.
    c = Canvas(60, 40, STAGE)
    c.blend(10, 8, 39, 27, 0x80FF4000)
    out["translucentChildTestDisplay"] = c

    # A root drawn behind at alpha 0: transparent black.
    out["drawBehindRoot"] = Canvas(40, 30, premultiplied(0x00123456))

    # The caret at (5, 4), 10 high: columns 6 and 7 in the background's inverse.
    c = Canvas(30, 20, 0xFF204080)
    c.area(6, 4, 7, 13, opaque(~0x204080))
    out["caret"] = c

    # Progress bars of 104 x 24 with a deep border: the client of 100 x 20 at (2, 2) in 0xE5EAF5,
    # filled with 0x0000AA over columns 0 to 100 * progress / range (inclusive, within the client);
    # the percentage's text is only logged by the test display.
    for progress in (0, 50, 100):
        c = Canvas(104, 24, STAGE)
        frame(c, DEEP_STYLE, "normal", False, 104, 24)
        c.area(2, 2, 101, 21, opaque(0xE5EAF5))
        bar_end = 100 * progress // 100
        c.area(2, 2, 2 + min(bar_end, 99), 21, opaque(0x0000AA))  # clipped to the client area
        out["progress%d" % progress] = c
    bar_scenes(out)
    menu_scenes(out)
    group_box_scenes(out)
    tab_scenes(out)
    list_scenes(out)
    edit_scenes(out)
    calendar_scenes(out)
    drop_box_scenes(out)
    date_box_scenes(out)
    color_picker_scenes(out)
    anchor_button_scenes(out)
    return out



def arrow_inside(direction, x, y):
    """The scroll bar's 7 x 7 arrow pictures: a black triangle 7 wide at its base and 4 deep, its
    base across the middle rows, row k from the base covering columns k .. 6 - k."""
    def down(x, y):
        k = y - 1
        return 0 <= k < 4 and k <= x <= 6 - k
    return {"down": lambda: down(x, y), "up": lambda: down(x, 6 - y),
            "right": lambda: down(y, x), "left": lambda: down(y, 6 - x)}[direction]()


def bar_button(canvas, x, y, w, h, arrow=None, active=False):
    """A raised bevel button at (x, y) of the canvas's block: the skin's push button, with an arrow
    picture centred in it; an active one (the thumb, the bar's one child that takes the focus)
    with the focus's dotted outline."""
    ox, oy = canvas.origin
    saved = canvas.box
    canvas.surface(ox + x, oy + y, w, h)
    button(canvas, w, h, "up", active, False)
    if arrow:
        for py in range(7):
            for px in range(7):
                if arrow_inside(arrow, px, py):
                    canvas.put((w - 7) // 2 + px, (h - 7) // 2 + py, opaque(0))
    canvas.origin, canvas.box = (ox, oy), saved


def scroll_bar(canvas, vertical, length, offset, paged=None):
    """A scroll bar 16 thick and `length` long at the canvas's origin: the 0xE0E0E0 track, the part
    being paged (`paged`: the inclusive span along the axis) in 0x555555, the two 16-pixel arrows
    and the 44-pixel thumb at `offset`, the bar's active child."""
    w, h = (16, length) if vertical else (length, 16)
    canvas.area(0, 0, w - 1, h - 1, opaque(0xE0E0E0))
    if paged:
        a, b = paged
        if vertical:
            canvas.area(0, a, w - 1, b, opaque(0x555555))
        else:
            canvas.area(a, 0, b, h - 1, opaque(0x555555))
    if vertical:
        bar_button(canvas, 0, 0, 16, 16, "up")
        bar_button(canvas, 0, length - 16, 16, 16, "down")
        bar_button(canvas, 0, offset, 16, 44, active=True)
    else:
        bar_button(canvas, 0, 0, 16, 16, "left")
        bar_button(canvas, length - 16, 0, 16, 16, "right")
        bar_button(canvas, offset, 0, 44, 16, active=True)


def status_bar(canvas, W, fields):
    """A status bar W wide and 18 high at the canvas's origin: the 0xE5EAF5 strip raised by a thin
    bevel from (-1, 0), then each field's sunken thin bevel 2 pixels around it, packed from W - 3
    with 6-pixel gaps. Texts are not drawn (the test display logs them)."""
    def thin_bevel(inner, x, y, w, h):
        r, b = x + w - 1, y + h - 1
        first, second = (0x808080, 0xFFFFFF) if inner else (0xFFFFFF, 0x808080)
        canvas.line(x, y, r - 1, y, opaque(first))
        canvas.line(x, y + 1, x, b - 1, opaque(first))
        canvas.line(x, b, r, b, opaque(second))
        canvas.line(r, y, r, b - 1, opaque(second))

    ox, oy = canvas.origin
    saved = canvas.box
    canvas.box = (0, 0, W - 1, 17)
    canvas.area(0, 0, W - 1, 17, opaque(0xE5EAF5))
    thin_bevel(False, -1, 0, W + 2, 19)
    r = W - 3
    for width in fields:
        x = r - width
        thin_bevel(True, x - 2, 2, width + 4, 16)
        r -= width + 6
    canvas.box = saved


def bar_scenes(out):
    """Scroll bars 120 long, half their content seen: range 51, a 44-pixel thumb in an 88-pixel
    track, its start 16 + 44 * position / 50; held in the track, the paged part runs from the
    thumb's middle to the arrow (down) or from the arrow to before the middle (up)."""
    for direction, vertical in (("Horizontal", False), ("Vertical", True)):
        for name, position in (("Start", 0), ("Middle", 25), ("End", 50)):
            c = Canvas(16 if vertical else 120, 120 if vertical else 16, STAGE)
            scroll_bar(c, vertical, 120, 16 + 44 * position // 50)
            out["scroll%s%s" % (direction, name)] = c
    # Paged down from 0 to 5: the thumb at 20, the paged part from 20 + 22 to 120 - 17.
    c = Canvas(120, 16, STAGE)
    offset = 16 + 44 * 5 // 50
    scroll_bar(c, False, 120, offset, (offset + 22, 120 - 17))
    out["scrollHorizontalPagingDown"] = c
    # Paged up from 50 to 45: the thumb at 55, the paged part from 16 to its middle - 1.
    c = Canvas(16, 120, STAGE)
    offset = 16 + 44 * 45 // 50
    scroll_bar(c, True, 120, offset, (16, offset + 22 - 1))
    out["scrollVerticalPagingUp"] = c

    # A 600-pixel status bar with fields of 100 and 50.
    c = Canvas(600, 18, STAGE)
    status_bar(c, 600, [100, 50])
    out["statusBar"] = c

    # A sizable active window of 120 x 80 with a status bar: the client area 34 high, the bar in
    # the 18 rows below it, inside the frame.
    c = Canvas(120, 80, STAGE)
    frame(c, SIZABLE_STYLE, "normal", True, 120, 80)
    x, y, dw, dh = client_place(SIZABLE_STYLE, "normal")
    c.surface(x, y + 80 - dh - 18, 120 - dw, 18)
    status_bar(c, 120 - dw, [])
    c.surface(0, 0, 120, 80)
    out["frameWithStatusBar"] = c


SELECTION = 0x0A246A  # the skin's "selectionColor"
MENU_BACK = 0xE5EAF5
GLYPH_W, GLYPH_H = 7, 10  # the test display's glyphs: texts are only logged there


def menu_bar(canvas, W, H, bevel=None):
    """A menu bar W x H in a raised bevel, its client area 0xD3DAED under a gradient from white
    (0.0) to 0xE5EAF5 (1.0), smoothness 1.0, over rows 0 to 7; `bevel` = (x, label, sunken): a
    title's bevel of (label width + 10) x (glyph height + 6) at (x, 0) of the client area, sunken
    while its pop-up is open, raised under the pointer."""
    x0, y0, dw, dh = client_place(BEVEL_STYLE, "normal")
    cw, ch = W - dw, H - dh
    canvas.bevel(False, 0, 0, W, H)
    canvas.surface(x0, y0, cw, ch)
    canvas.area(0, 0, cw - 1, ch - 1, opaque(0xD3DAED))
    canvas.gradient([(opaque(0xFFFFFF), 0.0), (opaque(MENU_BACK), 1.0)], 1.0, 0, 0, cw - 1, 7)
    if bevel:
        x, label, sunken = bevel
        canvas.bevel(sunken, x, 0, len(label) * GLYPH_W + 10, GLYPH_H + 6)
    canvas.surface(0, 0, W, H)


def popup_menu(canvas, entries, margin, selected):
    """A pop-up menu at the canvas's origin: entries are (label, kind) with kind one of "plain",
    "checked", "sub" (a sub-menu: the arrow), "disabled" and "divider"; `selected` the index of
    the selected entry. Rows are glyph height + 6 high, dividers 8; the width is the widest
    entry (+ 20 for an arrow) + 32 with the margin, 24 without, + 10; the client, 2 pixels more
    than the rows, sits inside the raised bevel."""
    row = GLYPH_H + 6
    widths = [len(label) * GLYPH_W + (20 if kind == "sub" else 0) for label, kind in entries if kind != "divider"]
    total_width = max(widths) + (32 if margin else 24) + 10
    total_height = sum(8 if kind == "divider" else row for _, kind in entries)
    cw, ch = total_width, total_height + 2
    W, H = cw + 4, ch + 4
    canvas.area(0, 0, W - 1, H - 1, opaque(MENU_BACK))
    canvas.bevel(False, 0, 0, W, H)
    canvas.surface(2, 2, cw, ch)
    m = 27 if margin else 12
    arrow = control_pictures().arrow_pictures()["arrowRight"]
    y = 0
    for i, (label, kind) in enumerate(entries):
        if i == selected:
            canvas.area(2, y, cw - 3, y + row, opaque(SELECTION))
        if kind == "divider":
            x1, x2 = (m if margin else 2), total_width - (13 if margin else 5)
            canvas.line(x1, y + 4, x2, y + 4, opaque(0x555555))
            canvas.line(x1, y + 5, x2, y + 5, opaque(0xFFFFFF))
            y += 8
            continue
        if margin:
            canvas.line(m - 2, 0, m - 2, ch - 1, opaque(0x555555))
            canvas.line(m - 1, 0, m - 1, ch - 1, opaque(0xFFFFFF))
        if kind == "checked":
            for x1, y1, x2, y2 in [(5, 9, 8, 12), (5, 10, 8, 13), (8, 12, 12, 4), (8, 13, 12, 5)]:
                canvas.line(x1, y + y1, x2, y + y2, opaque(0))
        if kind == "sub":
            canvas.picture(cw - 14, (row - 8) // 2 + y, arrow)
        y += row
    canvas.surface(0, 0, W, H)
    return W, H


POPUP_ENTRIES = [("Open", "checked"), ("", "divider"), ("Recent", "sub"), ("Close", "plain"), ("Exit", "disabled")]


def menu_scenes(out):
    """A sizable frame of 200 x 100 with the bar {File, Edit, divider, Help}: the bar 192 x 25
    (its client 188 x 21); titles advance by their label's width + 16 (File at 0, Edit at 44) and
    Help, after the divider, is right-aligned: at 188 - (28 + 16), or 48 further left under a
    maximized child. Pop-ups with and without the margin, "Close" selected."""
    W, H = 200 - 8, 25
    help_x = W - 4 - (4 * GLYPH_W + 16)
    for name, bevel in [("menuBar", None), ("menuBarHover", (44, "Edit", False)),
                        ("menuBarPressed", (0, "File", True)), ("menuBarMaximized", (help_x - 48, "Help", False))]:
        c = Canvas(W, H, STAGE)
        menu_bar(c, W, H, bevel)
        out[name] = c
    for name, margin in [("popupMenu", False), ("popupMenuMargin", True)]:
        probe = Canvas(1, 1, STAGE)
        W, H = popup_menu(probe, POPUP_ENTRIES, margin, None)
        c = Canvas(W, H, STAGE)
        popup_menu(c, POPUP_ENTRIES, margin, 3)
        out[name] = c


def gapped_frame(canvas, inner, x, y, w, h, tw):
    """The group box's two-pixel frame with a gap in its top edges for a caption tw wide."""
    e = x + tw + 8
    c1, c2, c3, c4 = [opaque(v) for v in ((0x808080, 0x404040, 0xE5EAF5, 0xFFFFFF) if inner else
                                          (0xE5EAF5, 0xFFFFFF, 0x808080, 0x404040))]
    canvas.line(x, y, x + 6, y, c1)
    canvas.line(e, y, x + w - 2, y, c1)
    canvas.line(x, y + 1, x, y + h - 2, c1)
    canvas.line(x + 1, y + 1, x + 5, y + 1, c2)
    canvas.line(e + 1, y + 1, x + w - 3, y + 1, c2)
    canvas.line(x + 1, y + 2, x + 1, y + h - 3, c2)
    canvas.line(x + 1, y + h - 2, x + w - 2, y + h - 2, c3)
    canvas.line(x + w - 2, y + 1, x + w - 2, y + h - 3, c3)
    canvas.line(x, y + h - 1, x + w - 1, y + h - 1, c4)
    canvas.line(x + w - 1, y, x + w - 1, y + h - 2, c4)


def group_box_scenes(out):
    """A see-through group box of 100 x 60 captioned "Group" (35 pixels on the test display):
    the inner frame at (1, 7) of 98 x 52, the outer at (0, 6) of 100 x 54, both gapped from
    x + 7 to x + 35 + 7 over the stage."""
    c = Canvas(100, 60, STAGE)
    tw = 5 * GLYPH_W
    gapped_frame(c, True, 1, 7, 98, 52, tw)
    gapped_frame(c, False, 0, 6, 100, 54, tw)
    out["groupBox"] = c
TAB_PAGE = 0xFFD8E4F0


def tab_button(canvas, placement, W, H, checked, hot, active, face):
    """A tab button of W x H on its own surface: sides, face (the background when selected, else a
    white-to-grey gradient toward the page), light and outer edges, the focus outline."""
    grey = opaque(0x808080)
    e, f = W + checked, H + checked
    sides = {"top": [(0, 2, 0, H - 1), (e - 2, 2, e - 2, H - 1)], "bottom": [(0, 0, 0, H - 3), (e - 2, 0, e - 2, H - 3)],
             "left": [(2, 0, W - 1, 0), (2, f - 2, W - 1, f - 2)], "right": [(0, 0, W - 3, 0), (0, f - 2, W - 3, f - 2)]}
    for x1, y1, x2, y2 in sides[placement]:
        canvas.line(x1, y1, x2, y2, grey)
    faces = {"top": (1, 2, e - 3, H - 1), "bottom": (1, 0, e - 3, H - 3), "left": (2, 1, W - 1, f - 3),
             "right": (0, 1, W - 3, f - 3)}
    x1, y1, x2, y2 = faces[placement]
    if checked:
        canvas.area(x1, y1, x2, y2, opaque(face))
        if placement == "top":
            canvas.line(1, 2, 1, H - 1, opaque(0xFFFFFF))
    else:
        white, shade = opaque(0xFFFFFF), opaque(0xD3D3D3 if hot else 0xC0C0C0)
        keys = [(white, 0.0), (shade, 1.0)] if placement in ("top", "left") else [(shade, 0.0), (white, 1.0)]
        if placement in ("top", "bottom"):
            canvas.gradient(keys, 1.0, x1, y1, x2, y2)
        else:
            canvas.gradient(keys, 1.0, x1, y1, x2, y2, across=True)
    lit = checked or hot
    light, outer = opaque(0xADD8E6 if lit else 0xFFFFFF), opaque(0x6A5ACD if lit else 0x808080)
    edges = {
        "top": ([(2, 1, e - 4, 1), (1, 2, e - 3, 2)], (2, 0, e - 4, 0), [(0, 2), (1, 1), (e - 2, 2), (e - 3, 1)]),
        "bottom": ([(2, H - 2, e - 4, H - 2), (1, H - 3, e - 3, H - 3)], (2, H - 1, e - 4, H - 1),
                   [(0, H - 3), (1, H - 2), (e - 2, H - 3), (e - 3, H - 2)]),
        "left": ([(1, 2, 1, f - 4), (2, 1, 2, f - 3)], (0, 2, 0, f - 4), [(2, 0), (1, 1), (2, f - 2), (1, f - 3)]),
        "right": ([(W - 2, 2, W - 2, f - 4), (W - 3, 1, W - 3, f - 3)], (W - 1, 2, W - 1, f - 4),
                  [(W - 3, 0), (W - 2, 1), (W - 3, f - 2), (W - 2, f - 3)]),
    }
    lights, line, pixels = edges[placement]
    for x1, y1, x2, y2 in lights:
        canvas.line(x1, y1, x2, y2, light)
    canvas.line(*line, outer)
    for x, y in pixels:
        canvas.put(x, y, outer)
    if active:
        canvas.rectangle(5, 4, W - 5 - W % 2, H - 4 - H % 2, opaque(0), 0x5555)


def tab_scenes(out):
    """Tab controls of 240 x 100 on a white background with three pages: the first selected (and
    focused, so on top of the others), the second plain, the third under the pointer. Rows: on top at (0, 5), below at
    (0, H - 30), 25 high and W - 5 long; columns: at (5, 0) on the left, (W - 80, 0) on the right,
    75 wide and H - 5 long. Buttons step 70 along a row and 22 down a column, 2 further in when
    not selected; selected ones are 74 x 25 in a row and 73 x 26 in a column, others 70 x 22, at
    the row's far side from the page. The page is anchored 2 from each side and 32 (82) from the
    tabs; the frame leaves 30 (80) for them, and the joint under the current tab is cleared with
    the control's white and given its white line."""
    W, H = 240, 100
    white, grey = opaque(0xFFFFFF), opaque(0x808080)
    for placement in ("top", "bottom", "left", "right"):
        c = Canvas(W, H, white)
        rows = placement in ("top", "bottom")
        if rows:
            row_x, row_y = 0, (5 if placement == "top" else H - 30)
        else:
            row_x, row_y = (5 if placement == "left" else W - 80), 0
        # The focused tab was raised by its activation: it is drawn last, over its neighbour.
        for i, (checked, hot) in [(1, (False, False)), (2, (False, True)), (0, (True, False))]:
            b = 0 if checked else 2
            if rows:
                w, h = (74, 25) if checked else (70, 22)
                x, y = i * 70 + b, (25 - h if placement == "top" else 0)
            else:
                w, h = (73, 26) if checked else (70, 22)
                x, y = (75 - w if placement == "left" else 0), i * 22 + b
            c.surface(row_x + x, row_y + y, w, h)
            tab_button(c, placement, w, h, checked, hot, checked, 0xFFFFFF)
        c.surface(0, 0, W, H)
        page = {"top": (2, 32, W - 3, H - 3), "bottom": (2, 2, W - 3, H - 33), "left": (82, 2, W - 3, H - 3),
                "right": (2, 2, W - 83, H - 3)}[placement]
        c.area(*page, TAB_PAGE)
        t_top, t_bottom = (30 if placement == "top" else 0), (30 if placement == "bottom" else 0)
        l_left, l_right = (80 if placement == "left" else 0), (80 if placement == "right" else 0)
        c.rectangle(l_left + 1, t_top + 1, W - l_right - 2, H - t_bottom - 2, white)
        c.rectangle(l_left, t_top, W - l_right - 1, H - t_bottom - 1, grey)
        # The current button: at (0, 0) of the row, 74 x 25 or 73 x 26.
        if placement == "top":
            c.area(1, 30, 72, 31, white)
            c.line(1, 30, 1, 31, white)
        elif placement == "bottom":
            c.area(1, H - 31, 72, H - 27, white)
            c.line(1, H - 31, 1, H - 27, white)
        elif placement == "left":
            c.area(78, 1, 81, 24, white)
            c.line(78, 1, 81, 1, white)
        else:
            c.area(W - 80, 1, W - 77, 24, white)
            c.line(W - 80, 1, W - 77, 1, white)
        out["tabs" + placement.capitalize()] = c


def list_scenes(out):
    """List boxes of 120 x 64 (white, black text colour, rows 16 high, no header), texts only
    logged. listTree: full-row selection and the 15-pixel collapse gutter; row 0 selected and
    current while active (0x3060C0 from the gutter to the right edge, the dotted focus rectangle
    round the row in 0xFFFF80), with an expanded collapse box; row 1 a header row at depth 1
    (0xF0FFFF from the gutter); row 2 collapsed (the plus bar); row 3 a header row at depth 0
    (0xE5EAF5). listGrid: always-edit and full-row selection, rows 17 high: the gutter-less grid in
    0xE5EAF5, a line under each of the 3 rows from x 0, and one between the two columns (50 and
    40 wide, 58 and 48 across) at x 57 down to the last row's bottom."""
    W, H = 120, 64
    white, black = opaque(0xFFFFFF), opaque(0)

    def collapse_box(c, y, collapsed):
        c.rectangle(3, y + 4, 11, y + 12, black)
        c.area(4, y + 5, 10, y + 11, white)
        c.line(5, y + 8, 9, y + 8, black)
        if collapsed:
            c.line(7, y + 6, 7, y + 10, black)

    c = Canvas(W, H, white)
    c.area(15, 0, W - 1, 15, opaque(0x3060C0))
    collapse_box(c, 0, False)
    c.rectangle(0, 0, W - 1, 15, opaque(0xFFFF80), 0x5555)
    c.area(15, 16, W - 1, 31, opaque(0xF0FFFF))
    collapse_box(c, 32, True)
    c.area(15, 48, W - 1, 63, opaque(0xE5EAF5))
    out["listTree"] = c

    c = Canvas(W, H, white)
    grid = opaque(0xE5EAF5)
    for row in range(3):
        c.line(0, 17 * row + 16, W - 1, 17 * row + 16, grid)
    c.line(57, 0, 57, 3 * 17 - 1, grid)
    out["listGrid"] = c


def edit_scenes(out):
    """Edit boxes of 100 x 34 (white, black text colour) on the test display: bytes 7 pixels wide,
    rows 10 high from y 1, texts only logged. A run of blanks starting at x, w wide, is filled from
    (x + 2, row top) to (x + w + 3, row bottom) inside the selection or when it marks trailing
    spaces; a free-caret selection fills the rest of its rows from x + 2 to the width - 1; a
    disabled box is filled from (0, 0) to its size."""
    W, H = 100, 34
    white = opaque(0xFFFFFF)
    glyph, rows = 7, 10

    def row(n):
        return 1 + rows * n, rows * n + rows

    def blanks(c, x, w, n, colour):
        top, bottom = row(n)
        c.area(x + 2, top, x + w + 3, bottom, opaque(colour))

    # "ab  cd" selected from after "a": the two blanks after "ab", at 2 glyphs.
    for name, fill in [("editSelection", 0x3060C0), ("editSelectionClose", 0xE5EAF5),
                       ("editSelectionWrapped", 0xFEFEFE)]:
        c = Canvas(W, H, white)
        blanks(c, 2 * glyph, 2 * glyph, 0, fill)
        out[name] = c

    # "ab", "cd", "ef" selected from after "a" to 3 columns past "ef": rows 0 and 1 from the end of
    # their text to the edge, row 2 the three blanks past "ef".
    c = Canvas(W, H, white)
    for n in (0, 1):
        top, bottom = row(n)
        c.area(2 * glyph + 2, top, W - 1, bottom, opaque(0x3060C0))
    blanks(c, 2 * glyph, 3 * glyph, 2, 0x3060C0)
    out["editFreeCaretSelection"] = c

    # "ab  " marked red; "cd" and a tab, and "ef  " on the caret's line, not.
    c = Canvas(W, H, white)
    blanks(c, 2 * glyph, 2 * glyph, 0, 0xFF0000)
    out["editTrailingBlanks"] = c

    # The overwrite block is text, only logged, and no line caret is drawn.
    out["editOverwrite"] = Canvas(W, H, white)

    c = Canvas(W, H, white)
    c.area(0, 0, W, H, opaque(0xE5EAF5))
    out["editDisabled"] = c


def calendar_scenes(out):
    """The calendar's day grid, 168 x 168, showing March 2019 with the 14th selected: the band
    of rows 0-19 in the control's 0xC3D9FF, the weekend columns (x 0-24 and 144 on) below it in
    0xEEEEEE, lines of 0xD3D3D3 along y = 20 and x = 0, the right and bottom edges in the
    control's colour, and the selected day's 21 x 16 box in 0x000080 at its cell: the grid starts
    seven days plus the 1st's weekday before the 1st. Texts only reach the test display's log."""
    c = Canvas(168, 168, opaque(0xFFFFFF))
    day_grid(c)
    out["calendarGrid"] = c


def day_grid(c):
    """The grid of calendar_scenes at the canvas's origin."""
    W = H = 168
    c.area(0, 0, W - 1, 19, opaque(0xC3D9FF))
    c.area(0, 20, 24, H - 1, opaque(0xEEEEEE))
    c.area(144, 20, W - 1, H - 1, opaque(0xEEEEEE))
    c.line(0, 20, W - 1, 20, opaque(0xD3D3D3))
    c.line(0, 20, 0, H - 1, opaque(0xD3D3D3))
    c.line(W - 1, 20, W - 1, H - 1, opaque(0xC3D9FF))
    c.line(0, H - 1, W - 1, H - 1, opaque(0xC3D9FF))
    sunday_first = (datetime.date(2019, 3, 1).weekday() + 1) % 7
    row, column = divmod(7 + sunday_first + 14 - 1, 7)
    x, y = 12 + 24 * column, 25 + 20 * row
    c.area(x - 10, y, x + 10, y + 15, opaque(0x000080))


SELECTION = 0x0A246A  # the skin's selection colour


def drop_box_scenes(out):
    """Drop boxes of 100 x 20 without border or button, a row chosen: closed, a client-coloured
    box; active, the selection colour over the client area, then the focus frame from (0, 0) to
    (100 - 17, 19), solid pale yellow (0xFFFF80) and again black dotted with the pattern 0xAAAA;
    active with noHighlight while a row is chosen, neither."""
    W, H = 100, 20
    out["dropBoxClosed"] = Canvas(W, H, CLIENT)
    c = Canvas(W, H, CLIENT)
    c.area(0, 0, W - 1, H - 1, opaque(SELECTION))
    c.rectangle(0, 0, W - 17, H - 1, opaque(0xFFFF80))
    c.rectangle(0, 0, W - 17, H - 1, opaque(0x000000), 0xAAAA)
    out["dropBoxActive"] = c
    out["dropBoxNoHighlight"] = Canvas(W, H, CLIENT)


def anchor_button_scenes(out):
    """The anchor editor's edge buttons over the client colour: 28 x 10 for a left or right edge,
    10 x 28 for a top or bottom one. Checked, the rectangle (0, 0) to (w - 1, h - 1) filled with
    0x555555 under a black outline; not checked, only that outline, black dotted with the pattern
    0xAAAA; active, a dotted black focus rectangle inset by 2 over either."""
    for name, w, h, checked, active in [("anchorButtonChecked", 28, 10, True, False),
                                        ("anchorButtonUnchecked", 28, 10, False, False),
                                        ("anchorButtonTallChecked", 10, 28, True, False),
                                        ("anchorButtonTallUnchecked", 10, 28, False, False),
                                        ("anchorButtonActive", 28, 10, True, True),
                                        ("anchorButtonActiveUnchecked", 10, 28, False, True)]:
        c = Canvas(w, h, CLIENT)
        if checked:
            c.area(0, 0, w - 1, h - 1, opaque(0x555555))
            c.rectangle(0, 0, w - 1, h - 1, opaque(0x000000))
        else:
            c.rectangle(0, 0, w - 1, h - 1, opaque(0x000000), 0xAAAA)
        if active:
            c.rectangle(2, 2, w - 3, h - 3, opaque(0x000000), 0xAAAA)
        out[name] = c


def date_box_scenes(out):
    """The study date box closed, 192 x 19: the SavingDataBox's deep frame around its client area
    (188 x 15 at (2, 2)) in the box's colour, which the date drop box and its edit box keep; the
    drop box's arrow button, 16 wide, at the client area's right: a raised push button with the
    7 x 7 down arrow centred in it."""
    W, H = 192, 19
    c = Canvas(W, H, STAGE)
    frame(c, DEEP, "normal", False, W, H)
    x, y, dw, dh = client_place(DEEP, "normal")
    cw, ch = W - dw, H - dh
    bar_button(c, x + cw - 16, y, 16, ch, "down")
    out["dateBoxClosed"] = c

    # Its calendar dropped down, 168 x 198 in the control's 0xC3D9FF: the month box at (25, 5) of
    # 75 x 20 and the year box at (100, 5) of 38 x 20 in the data boxes' white (the month buttons
    # have no bevel and their texts only reach the log), the day grid from y = 30 over its
    # window's white.
    c = Canvas(168, 198, opaque(0xC3D9FF))
    c.area(25, 5, 25 + 75 - 1, 5 + 20 - 1, opaque(0xFFFFFF))
    c.area(100, 5, 100 + 38 - 1, 5 + 20 - 1, opaque(0xFFFFFF))
    c.surface(0, 30, 168, 168)
    c.area(0, 0, 167, 167, opaque(0xFFFFFF))
    day_grid(c)
    c.surface(0, 0, 168, 198)
    out["dateBoxCalendar"] = c


def channel(component):
    """A 0..1 component as the colour models make a byte of it: the float product truncated."""
    return int(f32(component * 255))


def color_picker_scenes(out):
    """The colour picker on the test display. Its plane is 256 x 256, pixel (i, j) the mode's
    colour of x = i / 255, y = (255 - j) / 255 (floats) and the ramp's z; selectR puts z in red, y
    in green and x in blue, selectB x in red, y in green and z in blue; a colour's own position is
    its bytes / 255. The marker: an octagon of radius 5 at cx = 255 x, cy = 255 - 255 y (each
    truncated), black when red or green is past 128, else white; its 17 x 17 block around the
    centre is taken. The ramp's triangles, 7 deep with a base 11 long, point at the ramp from 2
    pixels off it; the alpha ramp's at the alpha ramp likewise, in blocks of 8 x 13 and 13 x 8
    on the dialog's 0xE5EAF5. The alpha ramp (256 x 20): column i at alpha i / 255 of the
    colour, over white, each channel (c a + 255 (255 - a) + 127) / 255. The preview (50 x 50):
    0xE5EAF5, white 10 x 10 squares where row and column are both even or both odd, under the
    colour at alpha 128 / 255 x 255 truncated, blended."""
    def f(byte):
        return f32(byte / 255)

    def marker(name, mode, color):
        r, g, b = color >> 16, (color >> 8) & 0xFF, color & 0xFF
        x, y, z = (f(b), f(g), f(r)) if mode == "R" else (f(r), f(g), f(b))
        cx, cy = int(f32(255 * x)), 255 - int(f32(255 * y))
        c = Canvas(17, 17, 0)
        c.surface(8 - cx, 8 - cy, 256, 256)
        for j in range(cy - 8, cy + 9):
            for i in range(cx - 8, cx + 9):
                px, py = channel(f(i)), channel(f(255 - j))
                rgb = (channel(z), py, px) if mode == "R" else (px, py, channel(z))
                c.put(i, j, opaque(rgb[0] << 16 | rgb[1] << 8 | rgb[2]))
        ink = opaque(0) if r > 128 or g > 128 else opaque(0xFFFFFF)
        c.line(cx - 2, cy - 5, cx + 2, cy - 5, ink)
        c.line(cx - 2, cy + 5, cx + 2, cy + 5, ink)
        c.line(cx - 5, cy - 2, cx - 5, cy + 2, ink)
        c.line(cx + 5, cy - 2, cx + 5, cy + 2, ink)
        for (x1, y1, x2, y2) in ((cx - 2, cy - 5, cx - 5, cy - 2), (cx + 2, cy - 5, cx + 5, cy - 2),
                                 (cx - 2, cy + 5, cx - 5, cy + 2), (cx + 2, cy + 5, cx + 5, cy + 2)):
            c.line(x1, y1, x2, y2, ink)
        out[name] = c

    marker("colorPickerMarkerDark", "R", 0x40C080)
    marker("colorPickerMarkerLight", "B", 0x204060)

    back, black = opaque(0xE5EAF5), opaque(0)

    def triangle(name, w, h, base, tip):
        """base: the two ends of the base line; tip: the point both ends join."""
        c = Canvas(w, h, back)
        (x1, y1), (x2, y2) = base
        c.line(x1, y1, x2, y2, black)
        c.line(x1, y1, tip[0], tip[1], black)
        c.line(x2, y2, tip[0], tip[1], black)
        out[name] = c

    triangle("colorPickerRampLeft", 8, 13, ((1, 1), (1, 11)), (6, 6))
    triangle("colorPickerRampRight", 8, 13, ((6, 1), (6, 11)), (1, 6))
    triangle("colorPickerAlphaTop", 13, 8, ((1, 1), (11, 1)), (6, 6))
    triangle("colorPickerAlphaBottom", 13, 8, ((1, 6), (11, 6)), (6, 1))

    colour = (channel(f(0x40)), channel(f(0xC0)), channel(f(0x80)))
    c = Canvas(256, 20, 0)
    for i in range(256):
        a = i * 255 // 255
        mixed = [(v * a + 255 * (255 - a) + 127) // 255 for v in colour]
        c.area(i, 0, i, 19, opaque(mixed[0] << 16 | mixed[1] << 8 | mixed[2]))
    out["colorPickerAlphaRamp"] = c

    c = Canvas(50, 50, back)
    for row in range(5):
        for column in range(5):
            if row % 2 == column % 2:
                c.area(column * 10, row * 10, column * 10 + 9, row * 10 + 9, opaque(0xFFFFFF))
    alpha = int(f32(f32(128 / 255) * 255))
    c.blend(0, 0, 49, 49, alpha << 24 | 0x40C080)
    out["colorPickerPreview"] = c


def group(W, H, TW, TH):
    """The data widgets' Group of W x H over its own background (CLIENT) in black ink, its title
    label TW x TH (only logged on the test display): the outline from (0, 10) to (W - 5, H - 5);
    the grey shadow areas from (2, H - 4) to (W - 1, H - 1) and from (W - 4, 12) to (W - 1, H - 1);
    the white plate behind the title, outlined from (10, 0) to (TW + 22, TH + 4) and filled from
    (11, 1) to (TW + 21, TH + 3)."""
    c = Canvas(W, H, CLIENT)
    ink = opaque(0)
    c.rectangle(0, 10, W - 5, H - 5, ink)
    c.area(2, H - 4, W - 1, H - 1, opaque(0x808080))
    c.area(W - 4, 12, W - 1, H - 1, opaque(0x808080))
    c.rectangle(10, 0, TW + 22, TH + 4, ink)
    c.area(11, 1, TW + 21, TH + 3, opaque(0xFFFFFF))
    return c


def data_widget_scenes():
    """Name -> picture, for tests/data/groupGoldenTest.cpp: "Data" is 4 glyphs wide, a label
    without a text 80."""
    return {"groupTitled": group(120, 50, 4 * GLYPH_W, GLYPH_H),
            "groupUntitled": group(120, 40, 80, GLYPH_H)}


# The scenes of each golden test program's suite.
SUITES = {"WindowsSkinGoldens": lambda: scenes(), "DataWidgetGoldens": data_widget_scenes}


def file_dialog_band(W, H):
    """The file dialog's client rows 32 to H - 81, all W wide: its background 0xE5EAF5 and the file
    list anchored 8 from the left, 40 from the top, 8 from the right and 80 from the bottom, in its
    deep frame; inside the frame (the list's own drawing) black, as fileDialogX11.sh paints the
    shot there. Rows 32 to 39 lie below the look-in row's 24-pixel buttons at top 8."""
    top = 32
    c = Canvas(W, H - 80 - top, opaque(0xE5EAF5))
    x, y, w, h = 8, 40 - top, W - 16, H - 80 - 40
    c.bevel(True, x, y, w, h)
    c.area(x + 2, y + 2, x + w - 3, y + h - 3, opaque(0))
    return c


def report_sheet(W, H):
    """A report preview's sheet of W x H with nothing on it: the area's grey 0x696969 where the
    sheet draws nothing, a black outline from (10, 10) to (W - 15, H - 15), the black shadow
    along the bottom (12, H - 14) to (W - 11, H - 11) and the right (W - 14, 12) to
    (W - 11, H - 11), and the white paper from (11, 11) to (W - 16, H - 16)."""
    c = Canvas(W, H, opaque(0x696969))
    black, white = 0xFF000000, 0xFFFFFFFF

    def fill(x1, y1, x2, y2, colour):
        # Rows filled whole (the sheets are large): the same pixels as Canvas.area.
        for y in range(y1, y2 + 1):
            c.pixels[y * W + x1:y * W + x2 + 1] = [colour] * (x2 - x1 + 1)

    fill(10, 10, W - 15, 10, black)
    fill(10, H - 15, W - 15, H - 15, black)
    fill(10, 10, 10, H - 15, black)
    fill(W - 15, 10, W - 15, H - 15, black)
    fill(12, H - 14, W - 11, H - 11, black)
    fill(W - 14, 12, W - 11, H - 11, black)
    fill(11, 11, W - 16, H - 16, white)
    return c


# The sheets of tests/data/reportPreviewTest.cpp: a custom page of 300 x 200 plus 24 each way,
# letter portrait and legal landscape.
REPORT_SHEETS = {
    "sheetCustom": (324, 224),
    "sheetLetterPortrait": (874, 1124),
    "sheetLegalLandscape": (1424, 874),
}


def sheet_scenes():
    return {name: report_sheet(W, H) for name, (W, H) in REPORT_SHEETS.items()}


SUITES["ReportPreviewGoldens"] = sheet_scenes


def make(folder, suite="WindowsSkinGoldens"):
    os.makedirs(folder, exist_ok=True)
    for name, canvas in SUITES[suite]().items():
        canvas.png(os.path.join(folder, name + ".png"))


def check(expected, grabbed, suite="WindowsSkinGoldens"):
    if not shutil.which("compare"):
        print("ImageMagick's compare is not installed: the pictures cannot be checked")
        return 1
    failed = 0
    for name in sorted(SUITES[suite]()):
        want, got = os.path.join(expected, name + ".png"), os.path.join(grabbed, name + ".png")
        diff = os.path.join(grabbed, name + ".diff.png")
        if not os.path.exists(got):
            print("%s: no grabbed picture" % name)
            failed = 1
            continue
        run = subprocess.run(["compare", "-metric", "AE", want, got, diff], capture_output=True, text=True)
        metric = run.stderr.strip().split(" ")[0]
        if run.returncode == 0 and metric == "0":
            os.remove(diff)
            continue
        print("%s: %s pixels differ (%s kept)" % (name, metric or run.stderr.strip(), diff))
        failed = 1
    return failed


def test(emulator, program, suite="WindowsSkinGoldens"):
    folder = os.path.dirname(os.path.abspath(program))
    # A folder of its own: the scenes run alone by hand write into goldenOutput.
    grabbed = os.path.join(folder, suite + "Checked")
    shutil.rmtree(grabbed, ignore_errors=True)
    environment = dict(os.environ, SHEETRELAY_GOLDEN_FOLDER="Z:" + grabbed.replace("/", "\\"))
    run = subprocess.run([emulator, program, "--gtest_filter=%s.*" % suite], capture_output=True, text=True,
                         errors="replace", timeout=300, env=environment)
    if run.returncode != 0:
        print(run.stdout[-4000:])
        print("the scenes failed to build")
        return 1
    expected = os.path.join(folder, suite + "Expected")
    make(expected, suite)
    return check(expected, grabbed, suite)


if __name__ == "__main__":
    if len(sys.argv) in (4, 5) and sys.argv[1] == "test" and (len(sys.argv) == 4 or sys.argv[4] in SUITES):
        sys.exit(test(*sys.argv[2:]))
    elif len(sys.argv) == 4 and sys.argv[1] == "sheets":
        sys.exit(test(sys.argv[2], sys.argv[3], "ReportPreviewGoldens"))
    elif len(sys.argv) == 3 and sys.argv[1] == "make":
        make(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2], sys.argv[3]))
    elif len(sys.argv) == 5 and sys.argv[1] == "filedialog":
        file_dialog_band(int(sys.argv[2]), int(sys.argv[3])).png(sys.argv[4])
    else:
        sys.exit(__doc__)
