#!/bin/sh
# Root windows of the Win32 driver as X sees them, on the Xvfb of ./test:
#   rootWindowX11.sh EMULATOR WINTOOL
# A frameless root is found by its title (also after a caption change), sits exactly where it was
# placed, shows its background in that box (also after X unmaps and maps it again); a decorated
# root's _NET_WM_ICON is the 20 x 20 icon given, transparent exactly where it is; with the console
# driver chosen the program ends showing nothing. Exits 77 (skipped) without the X tools.
set -u
emulator="$1"; tool="$2"
for t in import compare python3; do
  command -v "$t" >/dev/null 2>&1 || { echo "$t is not installed"; exit 77; }
done
. "$(dirname "$0")/x11Tool.sh"
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# shows_colour X Y W H RRGGBB: the screen's box is that colour, every pixel.
shows_colour() {
  import -window root -crop "$3x$4+$1+$2" +repage "$work/shot.png" 2>/dev/null || return 1
  differing=$(compare -metric AE "$work/shot.png" -size "$3x$4" "xc:#$5" null: 2>&1)
  [ "$differing" = "0" ] || { echo "$differing pixels differ from #$5"; return 1; }
}

# shows_colour_soon ...: the same, given the X server and Wine a moment to draw.
shows_colour_soon() {
  i=0
  while [ "$i" -lt 50 ]; do
    shows_colour "$@" >/dev/null && return 0
    sleep 0.1
    i=$((i + 1))
  done
  shows_colour "$@"
}

# ---- A frameless root: title, place, background ----
title="sheetrelay-root-$$"
start_tool "$title" 140 90 320 200 3366cc
id=$(find_window "$title") || fail "no window titled $title"
if [ -n "${id:-}" ]; then
  [ "$(geometry "$id")" = "140 90 320 200" ] || fail "placed at $(geometry "$id"), want 140 90 320 200"
  shows_colour_soon 140 90 320 200 3366cc || fail "the background is not shown in the window's box"

  xdotool windowunmap --sync "$id" || fail "windowunmap"
  xdotool windowmap --sync "$id" || fail "windowmap"
  shows_colour_soon 140 90 320 200 3366cc || fail "the background is not shown again after unmap and map"

  send "caption renamed-$$"
  sync_tool || fail "the caption command did not run"
  renamed=$(find_window "renamed-$$") || fail "no window titled renamed-$$ after the caption changed"
  [ "${renamed:-}" = "$id" ] || fail "the renamed window is ${renamed:-none}, want $id"
  no_window "$title" || fail "a window is still titled $title"
fi
stop_tool
lines | grep -q "^OnDestroy \[renamed-$$\]" || fail "no OnDestroy"

# ---- The icon of a decorated root ----
title="sheetrelay-icon-$$"
start_tool --decorated --icon "$title" 200 150 240 160 884422
id=$(find_window "$title") || fail "no decorated window titled $title"
if [ -n "${id:-}" ]; then
  i=0
  # Wine may show its default icon first; ours replaces it a moment later.
  while ! xprop -id "$id" -f _NET_WM_ICON 32c _NET_WM_ICON | grep -q '= 20, 20,'; do
    [ "$i" -lt 100 ] || break
    sleep 0.1
    i=$((i + 1))
  done
  xprop -id "$id" -f _NET_WM_ICON 32c _NET_WM_ICON >"$work/icon.txt"
  # The first icon of the property: width, height, then ARGB pixels row by row. The picture is
  # wintool's: transparent where (x + y) % 7 == 0 or in the 4 x 4 corner, else
  # 0xFF000000 | (x * 12) << 16 | (y * 12) << 8 | 0x40.
  python3 - "$work/icon.txt" <<'EOF' || fail "the window's icon"
import re, sys
text = open(sys.argv[1]).read()
values = [int(v) for v in re.findall(r"-?\d+", text.split("=", 1)[1])] if "=" in text else []
if len(values) < 2:
    sys.exit("no _NET_WM_ICON: " + text.strip())
w, h = values[0], values[1]
if (w, h) != (20, 20):
    sys.exit("the first icon is %d x %d, want 20 x 20" % (w, h))
pixels = [v & 0xFFFFFFFF for v in values[2:2 + w * h]]
bad = []
for y in range(h):
    for x in range(w):
        p = pixels[y * w + x]
        if (x + y) % 7 == 0 or (x < 4 and y < 4):
            if p >> 24 != 0:
                bad.append("(%d,%d) %08x, want alpha 0" % (x, y, p))
        elif p != 0xFF000000 | (x * 12) << 16 | (y * 12) << 8 | 0x40:
            bad.append("(%d,%d) %08x, want %08x" % (x, y, p, 0xFF000000 | (x * 12) << 16 | (y * 12) << 8 | 0x40))
if bad:
    sys.exit("%d pixels wrong: %s" % (len(bad), "; ".join(bad[:8])))
EOF
fi
stop_tool

# ---- The console driver: the GUI does not start, nothing is shown ----
title="sheetrelay-console-$$"
ZOVRA_DRIVER=Win32Console timeout 60 "$emulator" "$tool" "$title" 10 10 100 100 ffffff </dev/null >"$work/console.txt" 2>&1
status=$?
why=$(ended_on_own_path wintool "$work/console.txt" "no GUI" "$status" 3) || fail "with the console driver: $why"
[ -z "$(xdotool search --name "^$title\$" 2>/dev/null)" ] || fail "the console driver left a window"
grep -q "OnCreate" "$work/console.txt" && fail "a window was created under the console driver"

exit $failed
