#!/usr/bin/env python3
"""Screen latencies measured from X, for the GUI benchmarks (not a test).

  xlatency.py keys WINDOW X Y W H COUNT
      Types COUNT keys by XTEST into the window under the pointer, alternately a letter and
      Backspace, and times each from the key's press to the first change in the rectangle
      (window coordinates) that is more than a caret: pixels changed in three columns or more.
  xlatency.py wheel WINDOW X Y W H COUNT
      Turns the wheel (alternately down and up) COUNT times, timing each to the rectangle's first
      change.
  xlatency.py arrows WINDOW X Y W H COUNT
      As wheel, with the Down and Up keys.
  xlatency.py appear TITLE RRGGBB -- COMMAND...
      Starts COMMAND and times it until a viewable window named TITLE shows the colour RRGGBB on
      at least 30 % of its pixels; then presses Alt+F4 into it and waits for COMMAND to end.

Prints one time a line in milliseconds ("appear" prints one); a change that never comes within
2 s prints "timeout". keys, wheel and arrows first print "# probe T": the milliseconds one grab of
the rectangle takes, the resolution of their times.
"""
import subprocess
import sys
import time

from Xlib import X, XK, display
from Xlib.ext import xtest

d = display.Display()


# Rows per GetImage: python-xlib reads a reply of a megabyte or more many times slower (a
# 1012 x 756 grab took 85 ms, the same rows in bands of 256 KB 4 ms), and the probe's own time is
# part of every figure.
BAND_BYTES = 256 * 1024


def grab(win, x, y, w, h):
    rows = max(1, BAND_BYTES // (4 * w))
    return b"".join(win.get_image(x, top, w, min(rows, y + h - top), X.ZPixmap, 0xFFFFFFFF).data
                    for top in range(y, y + h, rows))


def probe_cost(win, x, y, w, h):
    """The mean time of one grab of the rectangle: the figures' resolution."""
    start = time.perf_counter()
    for _ in range(10):
        grab(win, x, y, w, h)
    print("# probe %.2f" % ((time.perf_counter() - start) * 100), flush=True)


def changed_columns(before, after, w):
    """Distinct columns where the two 32-bit images differ."""
    columns = set()
    step = 4
    for i in range(0, min(len(before), len(after)), step):
        if before[i:i + 3] != after[i:i + 3]:
            columns.add((i // step) % w)
            if len(columns) >= 3:
                break
    return len(columns)


def press(keycode, modifiers=()):
    for m in modifiers:
        xtest.fake_input(d, X.KeyPress, m)
    xtest.fake_input(d, X.KeyPress, keycode)
    xtest.fake_input(d, X.KeyRelease, keycode)
    for m in reversed(modifiers):
        xtest.fake_input(d, X.KeyRelease, m)
    d.sync()


def timed(win, x, y, w, h, act, least_columns):
    before = grab(win, x, y, w, h)
    start = time.perf_counter()
    act()
    while time.perf_counter() - start < 2:
        after = grab(win, x, y, w, h)
        if after != before and changed_columns(before, after, w) >= least_columns:
            return (time.perf_counter() - start) * 1000
    return None


def report(t):
    print("timeout" if t is None else "%.2f" % t, flush=True)


def keys(args):
    wid, x, y, w, h, count = (int(a, 0) for a in args)
    win = d.create_resource_object("window", wid)
    probe_cost(win, x, y, w, h)
    letters = [d.keysym_to_keycode(XK.string_to_keysym(c)) for c in "mwMW"]
    back = d.keysym_to_keycode(XK.string_to_keysym("BackSpace"))
    for i in range(count):
        code = back if i % 2 else letters[(i // 2) % len(letters)]
        report(timed(win, x, y, w, h, lambda: press(code), 3))
        time.sleep(0.05)


def wheel(args):
    wid, x, y, w, h, count = (int(a, 0) for a in args)
    win = d.create_resource_object("window", wid)
    probe_cost(win, x, y, w, h)
    for i in range(count):
        button = 4 if i % 2 else 5

        def turn():
            xtest.fake_input(d, X.ButtonPress, button)
            xtest.fake_input(d, X.ButtonRelease, button)
            d.sync()

        report(timed(win, x, y, w, h, turn, 3))
        time.sleep(0.05)


def arrows(args):
    wid, x, y, w, h, count = (int(a, 0) for a in args)
    win = d.create_resource_object("window", wid)
    probe_cost(win, x, y, w, h)
    codes = [d.keysym_to_keycode(XK.string_to_keysym(k)) for k in ("Down", "Up")]
    for i in range(count):
        code = codes[i % 2]
        report(timed(win, x, y, w, h, lambda: press(code), 3))
        time.sleep(0.05)


def find_named(title):
    stack = [d.screen().root]
    while stack:
        win = stack.pop()
        try:
            if win.get_wm_name() == title and win.get_attributes().map_state == X.IsViewable:
                return win
            stack.extend(win.query_tree().children)
        except Exception:
            pass
    return None


def appear(args):
    title, colour = args[0], args[1]
    command = args[args.index("--") + 1:]
    want = bytes.fromhex(colour)[::-1]  # B, G, R as the image holds them
    start = time.perf_counter()
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    win = None
    elapsed = None
    while time.perf_counter() - start < 60:
        win = win or find_named(title)
        if win:
            try:
                g = win.get_geometry()
                data = grab(win, 0, 0, g.width, g.height)
                # Every seventh pixel is enough to tell a painted window from an empty one.
                hits = sum(1 for i in range(0, len(data), 28) if data[i:i + 3] == want)
                if hits >= 0.3 * g.width * g.height / 7:
                    elapsed = (time.perf_counter() - start) * 1000
                    break
            except Exception:
                pass
        time.sleep(0.005)
    report(elapsed)
    if win:
        g = win.get_geometry()
        at = win.translate_coords(d.screen().root, 0, 0)
        xtest.fake_input(d, X.MotionNotify, x=-at.x + g.width // 2, y=-at.y + 8)
        d.sync()
        time.sleep(0.3)
        alt = d.keysym_to_keycode(XK.string_to_keysym("Alt_L"))
        press(d.keysym_to_keycode(XK.string_to_keysym("F4")), (alt,))
    try:
        process.wait(30)
    except subprocess.TimeoutExpired:
        process.kill()


if __name__ == "__main__":
    {"keys": keys, "wheel": wheel, "arrows": arrows, "appear": appear}[sys.argv[1]](sys.argv[2:])
